// Reads a job's standard output from stdin in reads of the runner's size, as its reader thread
// does, and turns it into events; prints how many. Timed against `wc -l` on the same pipe.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "backend/protocol.h"

int main() {
    qm::JobOutputParser parser;
    std::vector<qm::RunnerEvent> events;
    std::size_t count = 0;
    std::vector<char> buffer(qm::JOB_OUTPUT_READ_SIZE);
    for (;;) {
        const ssize_t n = read(0, buffer.data(), buffer.size());
        if (n <= 0) break;
        parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), events);
        count += events.size();
        events.clear();
    }
    parser.finish(events);
    count += events.size();
    std::printf("%zu events\n", count);
    return 0;
}
