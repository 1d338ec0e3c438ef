// One labelled value beside the printer picture: the label in capitals (10-point semibold, the fact
// label colour) over the value (12.5-point semibold, its own colour or the fact value colour), each
// on one line, at most 210 points wide, with 9 points below. A column of facts keeps one view per
// label and updates it in place.
#pragma once

#include <map>
#include <string>

#include <QWidget>

#include "App/StatusScreen/Rules/StatusModel.hpp"

class QVBoxLayout;

namespace orlix {

class LineText;

class FactView : public QWidget {
    Q_OBJECT

public:
    FactView(bool right, QWidget* parent = nullptr);

    void setFact(const Fact& fact);
    LineText* label() const { return label_; }
    LineText* value() const { return value_; }

    static constexpr int maxWidth = 210;

private:
    LineText* label_;
    LineText* value_;
};

class FactColumn : public QWidget {
    Q_OBJECT

public:
    FactColumn(bool right, QWidget* parent = nullptr);

    void setFacts(const std::vector<Fact>& facts);
    // The view of the fact with this label, if shown.
    FactView* viewOf(const QString& label) const;

private:
    bool right_;
    QVBoxLayout* column_;
    std::map<std::string, FactView*> views_; // by label
};

} // namespace orlix
