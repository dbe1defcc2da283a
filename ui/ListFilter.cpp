#include "ui/ListFilter.h"

#include "ui/Keyboard.h"
#include "ui/RecordList.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace ulv {
namespace {

constexpr int kFieldHeight = 21;
constexpr int kGap = 3;

// Keeps the field on the list's top edge, and gives the field's keys their
// use for the list.
class FilterField : public QObject {
public:
    FilterField(RecordList* list, QLineEdit* field) : QObject(field), list_(list), field_(field)
    {
        list->installEventFilter(this);
        field->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list_) {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                place();
            else if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                field_->setVisible(list_->isVisibleTo(list_->parentWidget()));
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isPlainEnter(*key)) {
            if (selectShownRow())
                list_->openSelected();
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            if (selectShownRow())
                list_->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !field_->text().isEmpty()) {
            field_->clear();
            return true;
        }
        return false;
    }

private:
    void place()
    {
        const QRect rows = list_->geometry();
        field_->setGeometry(rows.x(), rows.y() - kGap - kFieldHeight, rows.width(), kFieldHeight);
    }

    // The selected row, or else the first row shown; false when the filter shows none.
    bool selectShownRow()
    {
        if (list_->selectedRow() >= 0)
            return true;
        const int row = list_->firstShownRow();
        if (row < 0)
            return false;
        list_->setCurrentRow(row);
        return true;
    }

    RecordList* list_;
    QLineEdit* field_;
};

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString foldForFilter(const QString& text)
{
    if (isAscii(text))
        return text.toCaseFolded();
    QString bare;
    const QString parts = text.normalized(QString::NormalizationForm_KD);
    bare.reserve(parts.size());
    for (const QChar c : parts)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing &&
            c.category() != QChar::Mark_SpacingCombining)
            bare.append(c);
    return bare.toCaseFolded();
}

QLineEdit* addFilterField(RecordList* list, const QString& objectName)
{
    auto* field = new QLineEdit(list->parentWidget());
    field->setObjectName(objectName);
    field->setPlaceholderText(QStringLiteral("Filtrar"));
    field->setToolTip(QStringLiteral("Mostra só as linhas que contêm este texto (maiúsculas e acentos não contam)"));
    field->setAccessibleName(QStringLiteral("Filtrar a lista"));
    field->setClearButtonEnabled(true);
    const QRect rows = list->geometry();
    list->setGeometry(rows.adjusted(0, kFieldHeight + kGap, 0, 0));
    list->setFilterField(field);
    new FilterField(list, field);
    QObject::connect(field, &QLineEdit::textChanged, list, [list](const QString& text) { list->setFilter(text); });
    // Tab reaches the field right before the list.
    if (QWidget* before = list->previousInFocusChain(); before && before != field)
        QWidget::setTabOrder(before, field);
    QWidget::setTabOrder(field, list);
    field->show();
    return field;
}

} // namespace ulv
