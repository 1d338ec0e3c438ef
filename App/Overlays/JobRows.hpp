// The rows of the jobs panel. A job on its way: a document icon, its name, its status line (amber when
// it waits for a person) and Cancel. An ended job: a red "!", its name, why it stopped with how far it
// got and the hint (the service's own detail as tooltip), and Continue, Print again and Dismiss as far
// as they apply. The buttons act on the print service with the job's id and nothing else; the result
// comes back as a job change. Each row is updated in place from the job's latest record.
#pragma once

#include <string>

#include "App/Overlays/RowShell.hpp"
#include "OrlixCore/Service/JobRecord.hpp"

class QLabel;
class QVBoxLayout;

namespace orlix {

class LineText;
class Model;
class SmallButton;

class JobRow : public RowShell {
    Q_OBJECT

public:
    JobRow(Model& m, const JobRecord& job, QWidget* parent = nullptr);

    void setJob(const JobRecord& job);
    const std::string& id() const { return id_; }
    LineText* nameText() const { return name_; }
    LineText* statusText() const { return status_; }
    SmallButton* cancelButton() const { return cancel_; }

private:
    Model& m_;
    std::string id_;
    LineText* name_;
    LineText* status_;
    SmallButton* cancel_;
};

class StoppedJobRow : public RowShell {
    Q_OBJECT

public:
    StoppedJobRow(Model& m, const JobRecord& job, QWidget* parent = nullptr);

    void setJob(const JobRecord& job);
    const std::string& id() const { return id_; }
    LineText* nameText() const { return name_; }
    QLabel* detail() const { return detail_; }
    // The buttons shown, top to bottom (Continue, Print again, Dismiss as offered).
    QList<SmallButton*> buttons() const;

private:
    Model& m_;
    std::string id_;
    LineText* name_;
    QLabel* detail_;
    SmallButton* continue_;
    SmallButton* again_;
    SmallButton* dismiss_;
};

} // namespace orlix
