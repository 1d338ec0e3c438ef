// Drives the model's set-up actions from the command line, for the system test against a real
// cupsd. It never prompts: it is run as root, where the set-up helper (this build's) runs without
// pkexec.
//
//   orlix-model-probe FOLDER PPD COMMAND [ARGS] [COMMAND [ARGS]]...
//   commands: start | install | add SERIAL | rename N NAME | remove N | removeall | missing | book
// Each command prints one line per answer; the exit status is 0 when every action ended done.
#include "App/Cups/Cups.hpp"
#include "App/Model/Model.hpp"
#include "App/Model/Rules/ModelRules.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <iostream>
#include <string>

using namespace orlix;

namespace {

bool await(const std::function<void(Model::Completion)>& action, const std::string& what) {
    std::optional<SetupResult> result;
    QEventLoop loop;
    action([&](SetupResult r) {
        result = std::move(r);
        loop.quit();
    });
    if (!result) loop.exec();
    std::cout << what << ": " << ModelRules::logText(*result) << std::endl;
    return result->isDone();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::cerr << "usage: orlix-model-probe FOLDER PPD COMMAND [ARGS]...\n";
        return 2;
    }
    const std::string folder = argv[1];
    AppPaths::setRoot(folder + "/data");
    AppPaths::setLogDir(folder + "/log");
    ModelParts parts;
    parts.watchUsb = false;
    parts.cups = std::make_shared<Cups::Admin>();
    parts.cups->tools().setupHelperPath = ORLIX_SETUP_HELPER_BUILT;
    parts.cups->tools().ppdPath = argv[2];
    auto model = Model::make(parts);
    Model& m = *model;
    bool allDone = true;
    for (int i = 3; i < argc; ++i) {
        const std::string command = argv[i];
        auto arg = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << command << " needs an argument\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (command == "start") {
            m.start();
            std::cout << "start: done" << std::endl;
        } else if (command == "install") {
            allDone &= await([&](auto done) { m.install(done); }, "install");
        } else if (command == "add") {
            const std::string serial = arg();
            allDone &= await([&](auto done) { m.addPrinter(serial, done); }, "add " + serial);
        } else if (command == "rename") {
            const std::int64_t n = std::stoll(arg());
            const std::string name = arg();
            allDone &= await([&](auto done) { m.rename(n, name, done); }, "rename " + std::to_string(n));
        } else if (command == "remove") {
            const std::int64_t n = std::stoll(arg());
            allDone &= await([&](auto done) { m.remove(n, done); }, "remove " + std::to_string(n));
        } else if (command == "removeall") {
            allDone &= await([&](auto done) { m.removeAll(done); }, "remove all");
        } else if (command == "missing") {
            // The queues are listed on a thread of their own: wait for that listing's answer.
            m.missingInSystem();
            while (m.queuesListing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const auto missing = m.missingInSystem();
            std::cout << "missing:";
            for (const auto& name : missing) std::cout << " [" << name << "]";
            std::cout << std::endl;
        } else if (command == "book") {
            for (const auto& e : m.book()->all()) {
                std::cout << "book: " << e.number << " [" << e.queueName << "] [" << e.serial << "]" << std::endl;
            }
        } else {
            std::cerr << "unknown command " << command << "\n";
            return 2;
        }
    }
    m.service()->stopAll();
    return allDone ? 0 : 1;
}
