#pragma once
// Binds the edits of a page or dialog to the fields of a record. A row names
// the edit (the page's member and its objectName), its label, the length a
// user may type and the record's field (a Field of RecordField.h, or one
// built on it); the page takes its edits from its form by the rows and shows,
// reads and clears the record with the loops below, which visit a table in
// its order.
//
// A number is read through the strict conversion and must fit its field in
// one reading of its bytes (typedRange): a typed number that does not is
// refused with the field's label and range, never wrapped. A value read from
// a file is always shown whole: a row's length bounds typing only.

#include "platform/Numbers.h"
#include "platform/RecordField.h"
#include "ui/Controls.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ulv {

// QLineEdit's own "no limit".
inline constexpr int kNoLimit = 32767;

template <typename Owner, typename Field>
struct Row {
    QLineEdit* Owner::*edit;
    const char* name;    // the edit's objectName
    const char* caption; // its label, which a refusal of its value names
    int length;          // what the user may type; kNoLimit for no limit
    Field field;
};

// A typed number that fits its field in neither reading of its bytes:
// "Velocidades: 99999999 não cabe no campo (-128..255)". Thrown, like the
// strict conversion's error, out of the handler to its guard.
class FieldRangeError : public std::runtime_error {
public:
    FieldRangeError(const QString& label, const QString& typed, NumberRange range)
        : std::runtime_error(QStringLiteral("%1: %2 não cabe no campo (%3..%4)")
                                 .arg(label, typed)
                                 .arg(range.min)
                                 .arg(range.max)
                                 .toStdString())
    {
    }
};

inline QString labelText(const char* caption)
{
    return QString::fromUtf8(caption);
}
inline QString labelText(const QString& caption)
{
    return caption;
}

// The edit of a row: the owner's member that the row names, or the edit
// itself in a row made for one page.
template <typename Owner, typename TableRow>
QLineEdit* editOf(const Owner& owner, const TableRow& row)
{
    if constexpr (std::is_pointer_v<decltype(row.edit)>)
        return row.edit;
    else
        return owner.*row.edit;
}

// A text field's text runs to its first zero byte.
template <typename Field, typename Record>
QString fieldText(const Field& field, const Record& record)
{
    if (field.kind != FieldKind::Text)
        return QString::number(field.get(record));
    const std::string bytes = field.bytes(record);
    return fromCp1252(std::string_view(bytes.data(), ::strnlen(bytes.data(), bytes.size())));
}

// The number a row's text gives: the strict conversion throws on a text that
// is no number, and a number its field cannot take is refused.
template <typename TableRow>
long long typedNumber(const TableRow& row, const QString& text)
{
    const long long value = strToInt(text.toStdString());
    if (!row.field.typed().holds(value))
        throw FieldRangeError(labelText(row.caption), text, row.field.typed());
    return value;
}

template <typename TableRow, typename Record>
void storeField(const TableRow& row, Record& record, const QString& text)
{
    if (row.field.kind == FieldKind::Text)
        row.field.setBytes(record, toCp1252(text));
    else
        row.field.set(record, typedNumber(row, text));
}

// A number longer than its edit is wide shows its start (its sign first),
// and its whole text as the edit's tooltip.
class WholeValueTip : public QObject {
public:
    using QObject::QObject;

    static void follow(QLineEdit* edit)
    {
        auto* tip = new WholeValueTip(edit);
        edit->installEventFilter(tip);
        QObject::connect(edit, &QLineEdit::textChanged, tip, [edit] { update(edit); });
        update(edit);
    }

    static void update(QLineEdit* edit)
    {
        const QString text = edit->text();
        const QRect room = edit->contentsRect().adjusted(edit->textMargins().left() + 2, 0,
                                                          -edit->textMargins().right() - 2, 0);
        const bool cut = edit->fontMetrics().horizontalAdvance(text) > room.width();
        edit->setToolTip(cut ? text : QString());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            update(static_cast<QLineEdit*>(watched));
        return false;
    }
};

// Shows a value from the record whole and from its start.
inline void showWhole(QLineEdit* edit, int length, const QString& text)
{
    edit->setMaxLength(std::max(length, static_cast<int>(text.size())));
    edit->setText(text);
    edit->setCursorPosition(0);
}

template <typename Owner, typename Table, typename Record>
void showFields(Owner& owner, const Table& table, const Record& record)
{
    for (const auto& row : table)
        showWhole(editOf(owner, row), row.length, fieldText(row.field, record));
}

// Refuses, before anything of the record changes, a typed number that does
// not fit its field; it stops at a text that is no number, which the read
// itself then stops at with the fields before it stored.
template <typename Owner, typename... Tables>
void checkTypedNumbers(const Owner& owner, const Tables&... tables)
{
    bool number = true;
    const auto check = [&](const auto& table) {
        for (const auto& row : table) {
            if (!number || row.field.kind == FieldKind::Text)
                continue;
            const QString text = editOf(owner, row)->text();
            try {
                strToInt(text.toStdString());
            } catch (const ConvertError&) {
                number = false;
                continue;
            }
            typedNumber(row, text);
        }
    };
    (check(tables), ...);
}

// Each field takes its value right after its own conversion: a text that is
// not a number throws there, with the fields before it already stored. A
// number that does not fit is refused first, with nothing stored.
template <typename Owner, typename Table, typename Record>
void readFields(const Owner& owner, const Table& table, Record& record)
{
    checkTypedNumbers(owner, table);
    for (const auto& row : table)
        storeField(row, record, editOf(owner, row)->text());
}

template <typename Owner, typename Table>
void clearFields(Owner& owner, const Table& table, const QString& text)
{
    for (const auto& row : table)
        showWhole(editOf(owner, row), row.length, text);
}

// Takes the edit of each row from the form under `form`, found by its
// objectName, and gives it the row's length; a number's edit shows its whole
// text as a tooltip when it is too narrow for it.
template <typename Owner, typename Table>
void bindEdits(Owner& owner, const Table& table, const QWidget& form)
{
    for (const auto& row : table) {
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(row.name));
        if (!edit)
            qFatal("the form has no edit named %s", row.name);
        if (row.length != kNoLimit)
            edit->setMaxLength(row.length);
        if (row.field.kind != FieldKind::Text)
            WholeValueTip::follow(edit);
        owner.*row.edit = edit;
    }
}

} // namespace ulv
