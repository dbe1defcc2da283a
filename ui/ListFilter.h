#pragma once
// The filter of a record list: the text a row is matched by, and the field
// above the list that narrows it as one types.

#include <QString>

class QLineEdit;

namespace ulv {

class RecordList;

// `text` as the filter compares it: case folded, accents and other combining
// marks taken off ("Ação" becomes "acao").
QString foldForFilter(const QString& text);

// A field named `objectName` just above `list`, in its parent: the list gives
// up the field's height at its top, and the field keeps to the list's top
// edge and width when the list moves or is resized. Typing narrows the list
// (see RecordList::setFilter); Enter opens the selected row or, with none,
// the first row shown; Down goes into the list; Escape empties the field.
QLineEdit* addFilterField(RecordList* list, const QString& objectName);

} // namespace ulv
