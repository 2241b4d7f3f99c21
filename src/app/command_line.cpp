#include "app/command_line.h"

#include "common/product.h"
#include "pages/page.h"

namespace qm {
namespace {

// "partition, bootable, manage, activity or about"
std::string page_names() {
    std::string names;
    const std::size_t count = std::size(START_PAGE_NAMES);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += START_PAGE_NAMES[i].name;
    }
    return names;
}

}  // namespace

std::string usage_text() {
    return std::string(PRODUCT_NAME) + " " + PRODUCT_VERSION + "\n" +
           "Usage: Quillmoor [options]\n"
           "\n"
           "  --page <name>        the page shown first: " + page_names() + ";\n"
           "                       without it, Copy a disk\n"
           "  --source <disk>      the disk Copy a disk copies from, by its Windows number\n"
           "  --target <disk>      the disk it copies onto, by its number (with --source only)\n"
           "  --size <W>x<H>       the window's inner size, for example 1240x820\n"
           "  --screenshot <file>  draw the window, save it as a .png or .bmp file, then close\n"
           "  --check-windows      check that this Windows has everything Quillmoor needs,\n"
           "                       changing nothing; the report goes to standard output and\n"
           "                       the log folder\n"
           "  --help               show these options\n";
}

std::optional<CommandLineAnswer> answer_without_window(const StartOptions& options) {
    if (options.help) return CommandLineAnswer{0, usage_text(), false};
    if (options.page && !is_start_page_name(*options.page)) {
        return CommandLineAnswer{COMMAND_LINE_EXIT_CODE,
                                 "There is no page called \"" + *options.page +
                                     "\". Pages: " + page_names() + ".\n" +
                                     "Run Quillmoor --help to see every option.\n",
                                 true};
    }
    return std::nullopt;
}

}  // namespace qm
