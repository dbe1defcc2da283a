#pragma once
// The "SkillList" page: its controls are shown and do nothing.

#include "ui/EditorPage.h"

class QPushButton;

namespace ulv {

class SkillListPage : public EditorPage {
    Q_OBJECT

public:
    explicit SkillListPage(QWidget* parent = nullptr);

    QAbstractButton* saveButton() const override;
    QLineEdit* searchField() const override { return nullptr; }
    // Nothing is ever loaded here.
    void reset() override {}

private:
    QPushButton* saveButton_ = nullptr;
};

} // namespace ulv
