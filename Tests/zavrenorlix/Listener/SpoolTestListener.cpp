// A stand-in for the application's end of the spool wire, for the system test
// that runs the backend under a real cupsd: it stores each job it receives as
// files the test script can inspect and answers "OK" or a refusal.
//
//   spool-test-listener DIR [--refuse]
//
// Per job, named after the CUPS job id: job-ID.header (the raw header line),
// job-ID.doc (the document), then job-ID.fields (decoded fields, one
// key=value a line) written last, so a script can wait for it. DIR/ready
// appears once the port is bound.
#include "SpoolWire/SpoolWire.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace orlix;

bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string safeName(const std::string& text) {
    std::string name;
    for (const char c : text) name.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_');
    return name.empty() ? "none" : name;
}

void serve(int fd, const std::string& dir, bool refuse) {
    const auto line = test::readLineFrom(fd, SpoolWire::maxHeader + 1);
    if (!line) {
        // A backend that will not hand its job to this listener connects and closes again.
        std::fprintf(stderr, "listener: a connection without a header\n");
        return;
    }
    const auto header = SpoolWire::decode(*line);
    if (!header) {
        test::sendAllTo(fd, "ERR not a job header\n");
        std::fprintf(stderr, "listener: not a job header\n");
        return;
    }
    const std::string doc = test::readBytes(fd, static_cast<std::size_t>(header->size));
    if (static_cast<std::int64_t>(doc.size()) != header->size) {
        std::fprintf(stderr, "listener: job %s stopped half-way\n", header->cupsJob.c_str());
        return;
    }
    const std::string base = dir + "/job-" + safeName(header->cupsJob);
    writeFile(base + ".header", *line + "\n");
    writeFile(base + ".doc", doc);
    const std::string fields = "printer=" + std::to_string(header->printer) + "\njob=" + header->cupsJob +
        "\nuser=" + header->user + "\ntitle=" + header->title + "\ncopies=" + std::to_string(header->copies) +
        "\nsize=" + std::to_string(header->size) + "\n";
    writeFile(base + ".fields", fields);
    test::sendAllTo(fd, refuse ? "ERR refused\n" : "OK test-" + safeName(header->cupsJob) + "\n");
    std::fprintf(stderr, "listener: job %s %s\n", header->cupsJob.c_str(), refuse ? "refused" : "taken");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--refuse") != 0)) {
        std::fprintf(stderr, "usage: spool-test-listener DIR [--refuse]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool refuse = argc == 3;
    try {
        test::LoopbackListener listener(SpoolWire::port);
        writeFile(dir + "/ready", std::to_string(::getpid()) + "\n");
        for (;;) {
            const int fd = listener.accept(std::chrono::hours(1));
            if (fd < 0) continue;
            serve(fd, dir, refuse);
            ::close(fd);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "listener: %s\n", e.what());
        return 1;
    }
}
