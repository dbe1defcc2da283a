#pragma once
// One step of a page's history (its QUndoStack): the image of each record
// the step changed, before and after, and nothing of the rest of the store.
// A step is pushed once its change is made, so its first redo does nothing;
// each later undo or redo hands the images to the page, which puts them into
// its store and shows them. Steps change records in memory, never files.

#include <QList>
#include <QStringList>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ulv {

struct Item;
struct Mob;
struct Spawn;

template <typename Key, typename Record> struct RecordChange {
    Key key;
    std::optional<Record> before; // none: the record was not there
    std::optional<Record> after;
    int row = -1; // its list row, where the list keeps no order of its own
};

template <typename Key, typename Record> class RecordStep : public QUndoCommand {
public:
    using Change = RecordChange<Key, Record>;
    // Puts each change's image in place: `before` on undo, `after` on redo.
    using Apply = std::function<void(const std::vector<Change>& changes, bool undo)>;

    RecordStep(const QString& text, std::vector<Change> changes, Apply apply)
        : QUndoCommand(text), changes_(std::move(changes)), apply_(std::move(apply))
    {
    }

    void undo() override { apply_(changes_, true); }
    void redo() override
    {
        if (pushed_)
            pushed_ = false;
        else
            apply_(changes_, false);
    }

    const std::vector<Change>& changes() const { return changes_; }

private:
    std::vector<Change> changes_;
    Apply apply_;
    bool pushed_ = true;
};

// A step that is no record's: the texts "Limpar" took from the fields. Its
// apply gets the texts to put back (undo) or to put again (redo).
class FieldsStep : public QUndoCommand {
public:
    using Apply = std::function<void(const QStringList& from, const QStringList& to)>;

    FieldsStep(const QString& text, QStringList before, QStringList after, Apply apply)
        : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply))
    {
    }

    void undo() override { apply_(after_, before_); }
    void redo() override
    {
        if (pushed_)
            pushed_ = false;
        else
            apply_(before_, after_);
    }

private:
    QStringList before_;
    QStringList after_;
    Apply apply_;
    bool pushed_ = true;
};

// A record's fields as the step names see them: a label and the value's text.
struct LabelledValue {
    QString label;
    QString text;
};

// The name of a step that changed one record's fields from `before` to
// `after` (the same labels in the same order): "gold de Kobold: 10 → 99" for
// one field, "Kobold: 3 campos" for several; empty when none changed.
QString changeText(const QString& record, const QList<LabelledValue>& before, const QList<LabelledValue>& after);

// Every field of a record under the name its table gives it ("gold",
// "equip[3].item", "MaxNumMob", "meshId"), as the step names show them.
QList<LabelledValue> labelledValues(const Mob& record);
QList<LabelledValue> labelledValues(const Spawn& record);
QList<LabelledValue> labelledValues(const Item& record);

} // namespace ulv
