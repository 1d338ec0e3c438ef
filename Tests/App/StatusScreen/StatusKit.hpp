// What the status tab's tests share: the views' kit with records written straight into the real job
// store, and documents on disk for the records that name one.
#pragma once

#include "Tests/App/Views/ViewsKit.hpp"

#include <fstream>
#include <string>

#include "App/StatusScreen/StatusOfModel.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"

namespace orlix::views {

class StatusTest : public ViewsTest {
public:
    // A record of printer `printer` created `created` seconds after the clock's start, stored.
    JobRecord put(const std::string& id, JobState state, std::int64_t pagesPrinted, std::int64_t pages,
                  double created = 0, std::int64_t printer = 1) {
        JobRecord r;
        r.id = id;
        r.name = "Doc " + id;
        r.state = state;
        r.pages = pages;
        r.pagesPrinted = pagesPrinted;
        r.printer = printer;
        r.created = Date{1'780'000'000.0 + created};
        r.file = document(id);
        model_->service()->jobs->update(r);
        return r;
    }
    void store(const JobRecord& r) { model_->service()->jobs->update(r); }
    JobRecord stored(const std::string& id) { return model_->service()->jobs->get(id).value(); }

    // A document in the done folder, so a record naming it can be continued.
    std::string document(const std::string& id) {
        std::filesystem::create_directories(AppPaths::doneDir());
        const std::string path = AppPaths::doneDir() + "/" + id + ".pdf";
        std::ofstream(path) << "%PDF-1.4\n";
        return path;
    }
};

} // namespace orlix::views
