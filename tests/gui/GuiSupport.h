#pragma once
// Shared by the GUI tests: a recorder in place of the message boxes, and
// small helpers to build creature files and drive list boxes.

#include "app/Messages.h"
#include "creatures/Mob.h"

#include "WorkDir.h"

#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <cstring>
#include <string>

// Records page messages and handler errors instead of showing boxes.
class MessageRecorder : public ulv::MessageSink {
public:
    MessageRecorder() : previous_(ulv::setMessageSink(this)) {}
    ~MessageRecorder() override { ulv::setMessageSink(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void message(const QString& text) override { messages << text; }
    void error(const QString& text) override { errors << text; }
    bool ask(const QString& text) override
    {
        questions << text;
        return !answers.isEmpty() && answers.takeFirst();
    }

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QList<bool> answers; // given to the questions in turn; "Não" once none is left

private:
    ulv::MessageSink* previous_;
};

inline std::string imageOf(const Mob& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline Mob mobFromImage(const std::string& bytes)
{
    Mob record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// A creature file npc/<fileName> holding `bytes`.
inline void writeCreature(const std::string& fileName, const std::string& bytes)
{
    WorkDir::write("npc/" + fileName, bytes);
}

inline std::string readCreature(const std::string& fileName)
{
    return WorkDir::read("npc/" + fileName);
}

// A 756-byte creature image named `name`, every other byte from a simple
// generator, so that unused bytes are not zero.
inline std::string creatureBytes(const std::string& name, unsigned seed = 7)
{
    std::string bytes(kMobFileSize, '\0');
    for (std::size_t i = 16; i < bytes.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    std::memcpy(bytes.data(), name.data(), name.size() < 16 ? name.size() : 16);
    return bytes;
}

// Selects a row and double-clicks it with the mouse, as a user does.
inline void doubleClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Double-clicks the blank area below the last row of a list with few rows.
inline void doubleClickBelowTheRows(QListWidget* list)
{
    const QPoint at(list->viewport()->width() / 2, list->viewport()->height() - 4);
    QVERIFY(!list->indexAt(at).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
