// An 18 × 18 check box, shown only (the view that shows it handles clicks): accent-filled with a white
// check mark when on, white with a grey outline when off.
#pragma once

#include <QWidget>

namespace orlix {

class CheckBox : public QWidget {
    Q_OBJECT

public:
    explicit CheckBox(bool on, QWidget* parent = nullptr);

    void setOn(bool on);
    bool on() const { return on_; }

    static constexpr int side = 18;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
};

} // namespace orlix
