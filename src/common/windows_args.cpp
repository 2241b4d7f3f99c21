#include "common/windows_args.h"

namespace qm {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string quote_windows_argument(std::string_view arg) {
    const bool needs_quotes =
        arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
    if (!needs_quotes) return std::string(arg);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled, and the quote itself escaped.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled so they stay literal.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string build_command_line(std::string_view program, const std::vector<std::string>& args) {
    std::string line;
    if (program.find_first_of(" \t") != std::string_view::npos) {
        line = "\"" + std::string(program) + "\"";
    } else {
        line = std::string(program);
    }
    for (const std::string& arg : args) {
        line += ' ';
        line += quote_windows_argument(arg);
    }
    return line;
}

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    if (n == 0) return args;

    // The program name: quotes group, backslashes are literal, it ends at a blank outside quotes.
    std::string program;
    bool in_quotes = false;
    for (; i < n; ++i) {
        const char c = line[i];
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && is_blank(c)) {
            break;
        } else {
            program += c;
        }
    }
    args.push_back(program);

    while (true) {
        while (i < n && is_blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        in_quotes = false;
        while (i < n) {
            std::size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (in_quotes && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';  // "" inside a quoted part is a literal quote
                    i += 2;
                } else {
                    in_quotes = !in_quotes;
                    ++i;
                }
                continue;
            }
            arg.append(backslashes, '\\');
            if (i >= n || (!in_quotes && is_blank(line[i]))) break;
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace qm
