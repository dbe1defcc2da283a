// The "Criaturas" page driven through its widgets: load, open, search, new,
// delete, save and save all, with the files and messages they leave.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "platform/FileIdentity.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "ui/Busy.h"
#include "ui/ItemSlotDialog.h"

#include "EditorWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

// Another editor saving the creature folder: a child process holding the
// working folder's lock (a flock of its own open folder, as FolderLock takes it)
// until release(), or for 30 s at most.
class OtherInstance {
public:
    // Two pipes tie parent and child together. Over `ready` the child reports one byte once it has
    // tried for the lock, so the constructor returns only when the lock is really held or the
    // attempt has failed. Over `hold` nothing is ever sent: the child blocks reading it, and the
    // parent's closing of the write end is the signal to finish. If a pipe or the fork fails,
    // locked() stays false, which is why a test checks it first.
    OtherInstance()
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        // The child inherits the working directory, so its "." is the test's working folder, the
        // parent of npc. Removing and recreating npc therefore leaves the lock in place.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            ::alarm(30);
            // A flock belongs to the open file description, so the child opens the folder itself;
            // the lock then goes when this process ends and closes it. LOCK_EX without LOCK_NB
            // waits for any earlier holder, within the limit set by the alarm.
            const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
            char c = ::flock(folder, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(hold[0], &c, 1); // ends when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        // The parent has closed its copy of `ready`'s write end by now. Without that, a child that
        // dies before writing its byte would leave the read below waiting for good instead of
        // returning 0.
        release_ = hold[1];
        char c = 0;
        // The tests run left to right: after a failed fork pid_ is -1 and nothing is read.
        // Otherwise one byte must arrive and be 1; end of file, or a 0 from a failed flock, leaves
        // locked_ false.
        locked_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 1;
        ::close(ready[0]);
    }
    // A failed QVERIFY or QCOMPARE returns from the test function early, so the destructor is what
    // frees the lock and reaps the child on that path.
    ~OtherInstance() { release(); }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    bool locked() const { return locked_; }
    // Ends the child and waits for it, so the lock is free by the time this returns. The pipe must
    // be closed before the wait: in the other order the parent would sit in waitpid until the
    // child's 30 s alarm. Both members are set back to -1, which makes the destructor's second
    // call do nothing.
    void release()
    {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
        // The guard matters because waitpid(-1) means any child of the process, not none.
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // Above 0 while there is a child to wait for; -1 before the fork, after a failed fork and
    // after release().
    pid_t pid_ = -1;
    // The parent's write end of `hold`. As long as it is open the child keeps the lock; -1 means
    // there is nothing to close.
    int release_ = -1;
    bool locked_ = false;
};

// Qt Test runs the private slots in order of declaration, and a slot named like another with
// `_data` added supplies that one's rows. Every test gets its own folder, message recorder and
// window from init(). The private helpers reach the page by its widgets' object names, so renaming
// a widget breaks tests at run time, not at compile time.
class CreaturePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    // Collects what the page would show: messages, conversion errors and questions. Answers are
    // queued in `answers` before the click that asks; a question with nothing queued counts as
    // "Não", as the tests that expect "Nada foi salvo." rely on.
    std::unique_ptr<MessageRecorder> recorder;
    // Declared last so that it is destroyed first, while the recorder and the folder still exist;
    // cleanup() keeps the same order.
    std::unique_ptr<MainWindow> tools;

    void openWindow()
    {
        tools = openEditor("CreaturePage");
    }
    // The texts of the list in row order, so a comparison checks sorting and the place of new
    // entries as well as which entries there are.
    QStringList listed() const
    {
        QStringList rows;
        for (int i = 0; i < findControl<QListWidget>(*tools, "ListBox1")->count(); ++i)
            rows << findControl<QListWidget>(*tools, "ListBox1")->item(i)->text();
        return rows;
    }
    // Exact and case-sensitive; -1 when the text is not listed, so callers name an entry they know
    // is there.
    int rowOf(const QString& text) const { return listed().indexOf(text); }
    // Opening takes a double click. Selecting a row with setCurrentRow is a separate act and
    // leaves the open creature as it was, a difference the delete tests use.
    void open(const QString& entry) { doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), rowOf(entry)); }
    // Reads the `text` property through QObject, so one helper serves line edits, labels and
    // buttons alike. An unknown name gives "<missing>", which fails the comparison with a readable
    // value instead of crashing.
    QString textOf(const QString& control) const
    {
        QObject* widget = tools->findChild<QObject*>(control);
        return widget ? widget->property("text").toString() : QStringLiteral("<missing>");
    }
    void setText(const QString& control, const QString& text)
    {
        tools->findChild<QLineEdit*>(control)->setText(text);
    }

private slots:
    // Runs once, ahead of the first init(), so the settings are switched before any window is
    // opened.
    void initTestCase() { useOwnSettings(); }
    // Runs before each test and before each row of a data-driven test, so no row sees files or
    // messages left by another. The window is opened last, with the folder and the recorder
    // already in place.
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        openWindow();
    }
    // Runs even when the test failed. The write limit and the busy timing are state outside this
    // object, so they are put back here; a test that returned early would otherwise pass its limit
    // on to the next one.
    void cleanup()
    {
        ulv::setWriteLimitForTesting(-1);
        ulv::setBusyTiming({});
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // A file has to hold a whole record to be listed: the last field lies at offset 755, so
    // cutting to 755 bytes drops exactly one byte and the file is passed over, as is the directory
    // `old`. b_orc is written before a_troll, yet a_troll is listed first, which shows the list is
    // sorted. Both numbers of the label count listed creatures, not directory entries.
    void loadListsTheCreatureFilesAndCountsThem()
    {
        writeCreature("b_orc", creatureFile("b_orc"));
        writeCreature("a_troll", creatureFile("a_troll"));
        writeCreature("c_short", creatureFile("c_short").substr(0, 755));
        fs::create_directories("npc/old");

        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(listed(), QStringList({"a_troll", "b_orc"}));
        QCOMPARE(findControl<QLabel>(*tools, "Label62")->text(), QStringLiteral("Check(2) | Loader(2)"));
        QCOMPARE(findControl<QProgressBar>(*tools, "ProgressBar1")->value(), 2);
        QCOMPARE(findControl<QProgressBar>(*tools, "ProgressBar1")->maximum(), 2);

        // A second load starts from nothing: it lists the added file, restarts the count and
        // closes the creature that was open, whose record belonged to the earlier load.
        open("b_orc");
        QVERIFY(openCreature(*tools));
        writeCreature("d_wolf", creatureFile("d_wolf"));
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(listed(), QStringList({"a_troll", "b_orc", "d_wolf"}));
        QCOMPARE(findControl<QLabel>(*tools, "Label62")->text(), QStringLiteral("Check(3) | Loader(3)"));
        QCOMPARE(findControl<QProgressBar>(*tools, "ProgressBar1")->value(), 3);
        QVERIFY(!openCreature(*tools));
        QVERIFY(recorder->messages.isEmpty());
    }

    // The first load fills the list, so that the empty list after the second one proves that a
    // load without a folder clears the old entries and does not just leave an empty list empty.
    void loadWithoutCreatureFolderSaysSo()
    {
        writeCreature("troll", creatureFile("troll"));
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(listed().size(), 1);
        fs::remove_all("npc");

        findControl<QPushButton>(*tools, "Button29")->click();
        QVERIFY(listed().isEmpty());
        QCOMPARE(findControl<QLabel>(*tools, "Label62")->text(), QStringLiteral("Check(0) | Loader(0)"));
        // The message names the folder as the page knows it and by its full path.
        const QString full = QString::fromStdString(fs::current_path().string()) + "/npc";
        QCOMPARE(recorder->messages, QStringList({"Pasta de criaturas não encontrada: ./npc/ (" + full + ")"}));
    }

    // Each row plants bytes at an offset in the file and names the control that must show them.
    // Numbers are little-endian: 10 01 is 0x0110, shown as 272, and 01 02 00 00 is 0x0201, shown
    // as 513. The rows pin signedness too, as FF is -1 in a signed byte and 255 in an unsigned
    // one.
    void openShowsEveryFieldWithItsSign_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // The status block is 28 bytes at 36 with its copy right after it at 64. A row that wrote
        // at 36 + 24 instead of 64 + 24 would change bytes the page does not show on opening.
        const int copy = 64; // the status block is read from the file's copy
        QTest::newRow("signed byte") << "EditMobRace" << 16 << QByteArray("\xFF") << "-1";
        QTest::newRow("condition flag") << "EditMobclassid2" << 21 << QByteArray("\x80") << "-128";
        QTest::newRow("special is unsigned") << "EditMobSpecial1" << copy + 24 << QByteArray("\xFF") << "255";
        QTest::newRow("regen HP is unsigned") << "EditMobRegenHP" << 750 << QByteArray("\xFF") << "255";
        QTest::newRow("regen MP is unsigned") << "EditMobRegenMP" << 751 << QByteArray("\x80") << "128";
        QTest::newRow("save mana is signed") << "EditMobSAVEMANA" << 743 << QByteArray("\xFF") << "-1";
        QTest::newRow("16 bits") << "EditMobQuest" << 22 << QByteArray("\xFF\x7F") << "32767";
        // The length is given because the bytes contain zeros; without it QByteArray would stop at
        // the first one and the row would plant nothing.
        QTest::newRow("smallest gold") << "EditMobGold" << 24 << QByteArray("\0\0\0\x80", 4) << "-2147483648";
        QTest::newRow("max HP before HP") << "EditMobMaxHP" << copy + 8 << QByteArray("\x10\x01") << "272";
        QTest::newRow("HP after max MP") << "EditMobHP" << copy + 12 << QByteArray("\x00\x80", 2) << "-32768";
        QTest::newRow("last skill") << "EditMobRegister4" << 747 << QByteArray("\xFE") << "-2";
        QTest::newRow("first resistance") << "EditMobResist1" << 752 << QByteArray("\x05") << "5";
        QTest::newRow("skill list") << "EditMobLearn" << 732 << QByteArray("\x01\x02\0\0", 4) << "513";
        QTest::newRow("16-character name") << "EditMobName" << 0 << QByteArray("abcdefghijklmnop") << "abcdefghijklmnop";
        // E3 is "ã" in the single-byte encoding of the file, so the name must be converted on its
        // way to the widget and not taken as UTF-8. The length of 7 takes in the terminator.
        QTest::newRow("8-bit name") << "EditMobName" << 0 << QByteArray("Drag\xE3o\0", 7) << "Dragão";
        QTest::newRow("item 65535 on Mob ID") << "MobID" << 92 << QByteArray("\xFF\xFF") << "-1";
        // Item slots are 8 bytes each. The 16 equipment slots start at 92, so Equip_15 is at 92 +
        // 120 = 212; the 64 inventory slots start at 220, so Invent_64 is at 220 + 504 = 724 and
        // ends where the skill list begins, at 732. Bytes 39 30 are 0x3039, or 12345.
        QTest::newRow("last equipment slot") << "Equip_15" << 92 + 15 * 8 << QByteArray("\x39\x30") << "12345";
        QTest::newRow("last inventory slot") << "Invent_64" << 220 + 63 * 8 << QByteArray("\x00\x00", 2) << "0";
    }
    void openShowsEveryFieldWithItsSign()
    {
        QFETCH(QString, control);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        std::string image = creatureFile("mob");
        // Replaces as many bytes as it removes, so the image keeps its size and every later offset
        // stays valid.
        image.replace(offset, bytes.size(), bytes.constData(), bytes.size());
        writeCreature("mob", image);
        findControl<QPushButton>(*tools, "Button29")->click();
        open("mob");
        QCOMPARE(textOf(control), shown);
    }

    // Each edit goes through Salvar into the file; every other byte of the
    // file stays as it was read.
    void saveWritesEachFieldWithItsWidth_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("255 in a signed byte is -1") << "EditMobRace" << "255" << 16 << QByteArray("\xFF");
        QTest::newRow("-1 in an unsigned byte") << "EditMobSpecial1" << "-1" << 36 + 24 << QByteArray("\xFF");
        QTest::newRow("leading spaces") << "EditMobQuest" << "  12" << 22 << QByteArray("\x0C\0", 2);
        QTest::newRow("$ hex") << "EditMobGold" << "$1F" << 24 << QByteArray("\x1F\0\0\0", 4);
        QTest::newRow("x hex") << "EditMobGold" << "x1F" << 24 << QByteArray("\x1F\0\0\0", 4);
        QTest::newRow("0x hex") << "EditMobGold" << "0x1F" << 24 << QByteArray("\x1F\0\0\0", 4);
        QTest::newRow("smallest 32-bit") << "EditMob_Exp" << "-2147483648" << 28 << QByteArray("\0\0\0\x80", 4);
        QTest::newRow("65535 in 16 signed bits is -1") << "EditMobLevel" << "65535" << 36 << QByteArray("\xFF\xFF");
        QTest::newRow("HP after max values") << "EditMobHP" << "5" << 36 + 12 << QByteArray("\x05\0", 2);
        QTest::newRow("last skill") << "EditMobRegister4" << "-3" << 747 << QByteArray("\xFD");
        QTest::newRow("last resistance") << "EditMobResist4" << "7" << 755 << QByteArray("\x07");
        // The widget holds Unicode, the file one byte per character: "é" becomes E9. The fifth
        // byte checks the terminator after the four characters.
        QTest::newRow("8-bit name") << "EditMobName" << "mobé" << 0 << QByteArray("mob\xE9\0", 5);
    }
    void saveWritesEachFieldWithItsWidth()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        const std::string original = creatureFile("mob");
        writeCreature("mob", original);
        findControl<QPushButton>(*tools, "Button29")->click();
        open("mob");
        setText(control, text);
        findControl<QPushButton>(*tools, "SaveMob")->click();

        // The order counts: the edit goes into the expected image first, then the 28 bytes at 36
        // are copied over those at 64. An edit at 36 + 24 = 60 is thus expected at 88 as well,
        // while an edit outside the block leaves the copy equal to the block.
        std::string expected = asSaved(original);
        expected.replace(offset, bytes.size(), bytes.constData(), bytes.size());
        expected.replace(64, 28, expected.substr(36, 28));
        // The file is named after the name field, so editing the name moves the save to another
        // file. Its name on disk is the raw byte E9, not the two bytes UTF-8 would use.
        const std::string file = control == "EditMobName" ? std::string("mob\xE9") : std::string("mob");
        QCOMPARE(readCreature(file), expected);
        QVERIFY(recorder->errors.isEmpty());
        QVERIFY(recorder->messages.isEmpty());
    }

    // A name filling all 16 bytes has no terminator and must come back whole. A shorter one is
    // written with zeros to the end of the field, so leftover bytes behind its terminator are
    // dropped by a save.
    void showThenSaveKeepsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("nameField");
        QTest::addColumn<QByteArray>("savedName");
        QTest::newRow("16 characters, no terminator") << QByteArray("abcdefghijklmnop") << QByteArray("abcdefghijklmnop");
        // The literal shows 15 bytes, 4 for "orc" with its zero and 11 of junk; the 16th is the
        // literal's own terminator.
        QTest::newRow("bytes after the terminator") << QByteArray("orc\0junk-bytes!", 16) << QByteArray("orc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    }
    void showThenSaveKeepsTheRecord()
    {
        QFETCH(QByteArray, nameField);
        QFETCH(QByteArray, savedName);
        const std::string original = creatureFile(nameField.toStdString());
        // Taken from the record and not from the row's bytes, so that the second row's file is
        // called "orc" without the junk after the zero.
        const std::string fileName = ulv::getFixed(mobFromImage(original).name);
        writeCreature(fileName, original);
        findControl<QPushButton>(*tools, "Button29")->click();
        open(QString::fromStdString(fileName));
        findControl<QPushButton>(*tools, "SaveMob")->click();

        std::string expected = asSaved(original);
        expected.replace(0, 16, savedName.constData(), 16);
        QCOMPARE(readCreature(fileName), expected);
    }

    // The fields are converted and stored one at a time in a fixed order, and the first bad text
    // stops the save. Name, race and quest come before the empty gold field and reach the record;
    // exp comes after it and does not, though its widget keeps the typed 77. So the record in
    // memory can be half updated while the file stays untouched and no file appears under the new
    // name.
    void conversionErrorEndsSaveWithTheFieldsBeforeItStored()
    {
        const std::string original = creatureFile("mob");
        writeCreature("mob", original);
        findControl<QPushButton>(*tools, "Button29")->click();
        open("mob");
        setText("EditMobName", "novo");
        setText("EditMobRace", "9");
        setText("EditMobQuest", "300");
        setText("EditMobGold", "");
        setText("EditMob_Exp", "77");
        findControl<QPushButton>(*tools, "SaveMob")->click();

        QCOMPARE(recorder->errors, QStringList({"'' is not a valid integer value"}));
        const Mob before = mobFromImage(asSaved(original));
        const Mob& now = *openCreature(*tools);
        QCOMPARE(ulv::getFixed(now.name), std::string("novo"));
        QCOMPARE(now.race, std::int8_t(9));
        QCOMPARE(now.quest, std::int16_t(300));
        QCOMPARE(now.gold, before.gold);
        QCOMPARE(now.exp, before.exp);
        QCOMPARE(readCreature("mob"), original);
        QVERIFY(!fs::exists("npc/novo"));
        QCOMPARE(textOf("EditMob_Exp"), QStringLiteral("77"));
    }

    // The error quotes the text as typed, without trimming, so the trailing space and the tab
    // appear in it. Leading spaces are accepted in a number, but a trailing space or a leading tab
    // is not. 2147483648 is one more than 32 signed bits hold. The last row shows that the
    // conversion goes on to the final field, at offset 755.
    void rejectedTextsShowTheirExactText_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing space") << "EditMobGold" << "12 ";
        QTest::newRow("one past the largest") << "EditMobGold" << "2147483648";
        QTest::newRow("sign before hex") << "EditMobRace" << "-$1F";
        QTest::newRow("tab before digits") << "EditMobLevel" << "\t5";
        QTest::newRow("letters in the last field") << "EditMobResist4" << "abc";
    }
    void rejectedTextsShowTheirExactText()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        writeCreature("mob", creatureFile("mob"));
        findControl<QPushButton>(*tools, "Button29")->click();
        open("mob");
        setText(control, text);
        findControl<QPushButton>(*tools, "SaveMob")->click();
        QCOMPARE(recorder->errors, QStringList({QStringLiteral("'%1' is not a valid integer value").arg(text)}));
    }

    // The same button serves both steps: the first click shows the name field and turns "Novo"
    // into "Criar", the second creates. A name of four characters is turned down without a message
    // and the prompt starts over; five are enough.
    void newCreatesInTwoSteps()
    {
        writeCreature("zeta", creatureFile("zeta"));
        findControl<QPushButton>(*tools, "Button29")->click();

        findControl<QPushButton>(*tools, "NewMob")->click();
        QVERIFY(!findControl<QLineEdit>(*tools, "NameOnUseMob")->isHidden());
        QCOMPARE(findControl<QLineEdit>(*tools, "NameOnUseMob")->text(), QStringLiteral("Add Name"));
        QCOMPARE(findControl<QPushButton>(*tools, "NewMob")->text(), QStringLiteral("Criar"));

        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("abcd");
        findControl<QPushButton>(*tools, "NewMob")->click();
        QVERIFY(!findControl<QLineEdit>(*tools, "NameOnUseMob")->isHidden());
        QCOMPARE(findControl<QLineEdit>(*tools, "NameOnUseMob")->text(), QStringLiteral("Add Name"));
        QCOMPARE(findControl<QPushButton>(*tools, "NewMob")->text(), QStringLiteral("Criar"));

        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("abcde");
        findControl<QPushButton>(*tools, "NewMob")->click();
        // A new creature goes to the end of the list, not to its sorted place, and is selected and
        // opened at once. Its item slots show 0, unlike the "No Item" of a page with nothing open.
        QCOMPARE(listed(), QStringList({"zeta", "abcde"}));
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBox1")), 1);
        QCOMPARE(openCreature(*tools), tools->creatures().find("abcde"));
        QCOMPARE(textOf("EditMobName"), QStringLiteral("abcde"));
        QCOMPARE(textOf("Invent_1"), QStringLiteral("0"));
        QVERIFY(findControl<QLineEdit>(*tools, "NameOnUseMob")->isHidden());
        QCOMPARE(findControl<QPushButton>(*tools, "NewMob")->text(), QStringLiteral("Novo"));
        // Creating makes only a record in memory; the file appears with the first "Salvar", and
        // holds zeros apart from the name.
        QVERIFY(!fs::exists("npc/abcde"));

        findControl<QPushButton>(*tools, "SaveMob")->click();
        QCOMPARE(readCreature("abcde"), creatureFile("abcde", Fill{0}));
        QVERIFY(recorder->messages.isEmpty());
    }

    // Every name here has five characters or more, so none is stopped by the length rule, which
    // would give no message. Unlike a name that is too short, a refused one closes the prompt and
    // puts "Novo" back.
    void newRefusesKnownAndUnsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("already listed") << "troll" << "Esta criatura ja existe.";
        QTest::newRow("path separator") << "ab/cd" << "Nome de criatura inválido: ab/cd.";
        QTest::newRow("backslash") << "..\\up" << "Nome de criatura inválido: ..\\up.";
        // The literal is split because a hexadecimal escape takes every hex digit that follows;
        // joined, the c and d would be read as part of it.
        QTest::newRow("control byte") << "ab\x01" "cd" << "Nome de criatura inválido: ab\x01" "cd.";
        QTest::newRow("DEL") << "abcd\x7F" << "Nome de criatura inválido: abcd\x7F.";
    }
    void newRefusesKnownAndUnsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        writeCreature("troll", creatureFile("troll"));
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText(name);
        findControl<QPushButton>(*tools, "NewMob")->click();
        QCOMPARE(recorder->messages, QStringList({message}));
        QCOMPARE(listed(), QStringList({"troll"}));
        QCOMPARE(tools->creatures().records().size(), std::size_t(1));
        QVERIFY(findControl<QLineEdit>(*tools, "NameOnUseMob")->isHidden());
        QCOMPARE(findControl<QPushButton>(*tools, "NewMob")->text(), QStringLiteral("Novo"));
        QVERIFY(!openCreature(*tools));
    }

    // "Deletar" acts only when the selected row is the open creature. With b open and c selected
    // nothing goes; once b is selected again, b goes to the trash, its record is dropped and the
    // page returns to its empty texts.
    void deleteRemovesOnlyTheOpenCreature()
    {
        for (const char* name : {"a", "b", "c"})
            writeCreature(name, creatureFile(name));
        findControl<QPushButton>(*tools, "Button29")->click();
        open("b");
        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf("c"));
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(listed(), QStringList({"a", "b", "c"}));

        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf("b"));
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(listed(), QStringList({"a", "c"}));
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("b foi para a lixeira."));
        QVERIFY(!fs::exists("npc/b"));
        QCOMPARE(WorkDir::read(dir->trash() / "files" / "b"), creatureFile("b"));
        QVERIFY(fs::exists("npc/a") && fs::exists("npc/c"));
        QVERIFY(!openCreature(*tools));
        QVERIFY(!tools->creatures().find("b"));
        QCOMPARE(textOf("EditMobName"), QStringLiteral("0"));
        QCOMPARE(textOf("EditMobRegister1"), QStringLiteral("0"));
        QCOMPARE(textOf("MobID"), QStringLiteral("No Item"));
        QCOMPARE(textOf("Equip_15"), QStringLiteral("No Item"));
        QCOMPARE(textOf("Invent_64"), QStringLiteral("No Item"));
        QCOMPARE(textOf("Edit36"), QStringLiteral("-1"));

        // A creature made and never saved goes without touching any file.
        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("fresh");
        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(listed(), QStringList({"a", "c"}));
        // The status text tells the two outcomes apart: "foi para a lixeira" for a file that was
        // moved, "deletado" when there is nothing in the trash to bring back.
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("fresh deletado."));
        QVERIFY(!tools->creatures().find("fresh"));
        QVERIFY(fs::exists("npc/a") && fs::exists("npc/c"));
    }

    // A file the trash cannot take stays, with its entry and the open record.
    void deleteThatTheTrashRefusesChangesNothing()
    {
        writeCreature("b", creatureFile("b"));
        // A plain file where the trash folder belongs makes the move fail without touching
        // permissions, so the test behaves the same for any user.
        WorkDir::write(dir->trash(), "a file where the trash folder should be");
        findControl<QPushButton>(*tools, "Button29")->click();
        open("b");
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(recorder->messages.size(), 1);
        // Only the beginning is compared, because the reason after the last colon is not fixed by
        // this test.
        QVERIFY2(recorder->messages[0].startsWith("Não foi possível deletar a criatura b: lixeira " +
                                                  QString::fromStdString(dir->trash().string()) + ": "),
                 qPrintable(recorder->messages[0]));
        QCOMPARE(listed(), QStringList({"b"}));
        QCOMPARE(WorkDir::read("npc/b"), creatureFile("b"));
        // This comparison would also hold if both sides were null, so the next line checks that a
        // creature is still open.
        QCOMPARE(openCreature(*tools), tools->creatures().find("b"));
        QVERIFY(openCreature(*tools));
    }

    // A name too long for the trash's record finds no trash: "Deletar" asks
    // before it deletes for good, and "Não" keeps everything.
    void deleteOfANameTooLongForTheTrashAsksFirst()
    {
        // The trash keeps a record named after the file with ".trashinfo" added. That makes 250 +
        // 10 = 260 characters, over the usual limit of 255 for a file name, while 250 alone is
        // still allowed. The record inside is named "k", so the list is seen to take its entries
        // from the file names.
        const std::string name(250, 'k');
        const QString shown = QString::fromStdString(name);
        writeCreature(name, creatureFile("k"));
        findControl<QPushButton>(*tools, "Button29")->click();
        open(shown);
        const QString question =
            QStringLiteral("O nome é longo demais para a lixeira: deletar %1 para sempre?").arg(shown);
        recorder->answers << false;
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(recorder->questions, QStringList({question}));
        QCOMPARE(listed(), QStringList({shown}));
        QCOMPARE(WorkDir::read("npc/" + name), creatureFile("k"));

        recorder->answers << true;
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(recorder->questions, QStringList({question, question}));
        QCOMPARE(listed(), QStringList());
        QVERIFY(!fs::exists("npc/" + name));
        QCOMPARE(tools->statusBar()->currentMessage(), shown + QStringLiteral(" deletado."));
    }

    // Load does list a file with a carriage return in its name, so the name check has to come
    // again at deletion. It refuses before anything is moved: file, entry and open record all
    // stay.
    void deleteRefusesANameWithControlBytes()
    {
        const QString name = QStringLiteral("a\rb");
        writeCreature("a\rb", creatureFile("a"));
        findControl<QPushButton>(*tools, "Button29")->click();
        open(name);
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(recorder->messages, QStringList({"Nome de criatura inválido: " + name + "."}));
        QCOMPARE(listed(), QStringList({name}));
        QVERIFY(fs::exists("npc/a\rb"));
        QVERIFY(openCreature(*tools));
    }

    // "Deletar" asks as "Salvar" does when the file changed since Load; "Não"
    // changes nothing, "Sim" moves the new version to the trash. An unchanged
    // file goes without a question.
    void deleteAsksWhenTheFileChangedSinceLoad()
    {
        writeCreature("a", creatureFile("a", Random{1}));
        writeCreature("b", creatureFile("b", Random{1}));
        findControl<QPushButton>(*tools, "Button29")->click();
        fs::remove("npc/a"); // the server writes it anew
        writeCreature("a", creatureFile("a", Random{2}));
        open("a");
        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf("a"));
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        const QString question = QStringLiteral("./npc/a não é mais o arquivo que o Load leu: foi alterado, "
                                                "criado ou removido desde então.\nSobrescrever mesmo assim?");
        // No answer was queued, so the question counts as refused; the message says so and the
        // creature remains open for the second try.
        QCOMPARE(recorder->questions, QStringList({question}));
        QCOMPARE(recorder->messages, QStringList({"Nada foi deletado."}));
        QCOMPARE(listed(), QStringList({"a", "b"}));
        QCOMPARE(readCreature("a"), creatureFile("a", Random{2}));
        QCOMPARE(openCreature(*tools), tools->creatures().find("a"));

        recorder->answers << true;
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(recorder->questions, QStringList({question, question}));
        QCOMPARE(listed(), QStringList({"b"}));
        QVERIFY(!fs::exists("npc/a"));
        // Seed 2 in the trash: what is moved is the file as it is on disk now, not the version
        // that was loaded.
        QCOMPARE(WorkDir::read(dir->trash() / "files" / "a"), creatureFile("a", Random{2}));

        open("b");
        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf("b"));
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        // Both counts are the same as before b was deleted, so the unchanged file caused neither a
        // question nor a message.
        QCOMPARE(recorder->questions.size(), 2);
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(listed().isEmpty());
    }

    // While another editor holds the folder's lock, each action that writes
    // the folder waits with "A pasta está travada por …"; once the lock
    // is free, its check sees what the other editor wrote and asks.
    void savesWaitForAnotherInstanceAndThenAsk()
    {
        // Zero for both times makes the wait dialog show at once, so the poll can see it;
        // cleanup() restores the defaults.
        ulv::setBusyTiming({.showAfter = {}, .paintEvery = {}});
        for (const char* button : {"SaveMob", "SaveAllMobs", "DeleteMob"}) {
            fs::remove_all("npc");
            writeCreature("a", creatureFile("a", Random{1}));
            findControl<QPushButton>(*tools, "Button29")->click();
            open("a");
            findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf("a"));
            recorder->questions.clear();
            recorder->messages.clear();

            // Made after the load and the opening, which need no waiting here, and once per
            // button, so each action meets a lock of its own.
            OtherInstance other;
            QVERIFY(other.locked());
            bool waitShown = false;
            // Declared after `other` and `waitShown`, which its callback uses by reference, and so
            // destroyed before them.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                for (const QProgressDialog* dialog : tools->findChildren<QProgressDialog*>())
                    if (dialog->isVisible() && dialog->labelText().startsWith("A pasta está travada por "))
                        waitShown = true;
                if (!waitShown)
                    return;
                // waitShown stays true from here on, so a timer left running would replace the
                // file again at its next tick, even while the question is being handled.
                poll.stop();
                fs::remove("npc/a"); // the other editor's save, then its lock goes
                writeCreature("a", creatureFile("a", Random{2}));
                // Comes after the write, so that whoever gets the lock next is bound to find
                // version 2. release() also waits for the child, so the lock is already free when
                // the callback returns.
                other.release();
            });
            poll.start(5);
            findControl<QPushButton>(*tools, button)->click();
            QVERIFY2(waitShown, button);
            // The unanswered question counts as "Não", so version 2 must remain for each of the
            // three buttons.
            QCOMPARE(recorder->questions.size(), 1);
            QVERIFY(recorder->questions[0].startsWith("./npc/a não é mais o arquivo que o Load leu"));
            QCOMPARE(readCreature("a"), creatureFile("a", Random{2}));
        }
    }

    // A leftover `.ulvold-` file is not a creature of its own, even with a complete record inside:
    // it stays out of the list, and the load names it as the earlier version of the file whose
    // name follows the prefix.
    void loadNamesSavesCutShortInTheMiddleOfAnInPlaceWrite()
    {
        writeCreature("a", creatureFile("a", Random{2}));
        writeCreature(".ulvold-a", creatureFile("a", Random{1}));
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(listed(), QStringList({"a"}));
        QCOMPARE(recorder->messages, QStringList({"A gravação de ./npc/a foi interrompida: a versão anterior "
                                                  "está em ./npc/.ulvold-a."}));
    }

    // "Salvar" under a new name writes that file and leaves the old one: the
    // list shows the new file, selected and open, "Procurar" finds it, and
    // the old entry is what its file holds. A creature that never had a file
    // leaves no entry behind. "Salvar todos" follows a new name the same way.
    void saveUnderANewNameShowsTheNewFile()
    {
        writeCreature("Aranha2", creatureFile("Aranha2"));
        writeCreature("Kobold", creatureFile("Kobold"));
        findControl<QPushButton>(*tools, "Button29")->click();
        open("Aranha2");
        setText("EditMobName", "Aranha_Nova");
        setText("EditMobGold", "77");
        findControl<QPushButton>(*tools, "SaveMob")->click();

        // The status line mentions the old file only when there is one; further down, Fresca was
        // never saved and its line is just "Fresca2 gravado."
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("Aranha_Nova gravado; Aranha2 continua em npc/"));
        QCOMPARE(readCreature("Aranha2"), creatureFile("Aranha2"));
        QCOMPARE(mobFromImage(readCreature("Aranha_Nova")).gold, 77);
        QCOMPARE(listed(), QStringList({"Aranha2", "Kobold", "Aranha_Nova"}));
        QListWidget* rows = findControl<QListWidget>(*tools, "ListBox1");
        QCOMPARE(ulv::selectedRow(rows), rowOf("Aranha_Nova"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Aranha_Nova"));
        QCOMPARE(ulv::getFixed(tools->creatures().find("Aranha2")->name), std::string("Aranha2"));
        QCOMPARE(tools->creatures().find("Aranha2")->gold, mobFromImage(creatureFile("Aranha2")).gold);
        QVERIFY(tools->creatures().unsavedKeys().empty());

        // Opening Kobold first makes the search do real work: without it, Aranha_Nova would still
        // be open from the save. The search also selects the row, which is what lets the "Deletar"
        // below act.
        open("Kobold");
        findControl<QLineEdit>(*tools, "SearchMob")->setText("Aranha_Nova");
        findControl<QPushButton>(*tools, "Button1")->click();
        QCOMPARE(openCreature(*tools), tools->creatures().find("Aranha_Nova"));
        QCOMPARE(textOf("EditMobGold"), QStringLiteral("77"));

        // The new file's entry is deleted as any other.
        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("Aranha_Nova foi para a lixeira."));
        QCOMPARE(listed(), QStringList({"Aranha2", "Kobold"}));
        QVERIFY(!fs::exists("npc/Aranha_Nova"));

        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("Fresca");
        findControl<QPushButton>(*tools, "NewMob")->click();
        setText("EditMobName", "Fresca2");
        findControl<QPushButton>(*tools, "SaveMob")->click();
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("Fresca2 gravado."));
        QCOMPARE(listed(), QStringList({"Aranha2", "Kobold", "Fresca2"}));
        QVERIFY(!tools->creatures().find("Fresca") && !fs::exists("npc/Fresca"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Fresca2"));

        open("Kobold");
        setText("EditMobName", "Kobold_Rei");
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(listed(), QStringList({"Aranha2", "Kobold", "Fresca2", "Kobold_Rei"}));
        QCOMPARE(ulv::selectedRow(rows), rowOf("Kobold_Rei"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Kobold_Rei"));
        QCOMPARE(readCreature("Kobold"), creatureFile("Kobold"));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // No entry is "troll": the one that differs from it only in case opens
    // (SearchTest has the cases of the search).
    void searchOpensExactMatchesFirst()
    {
        writeCreature("Troll", creatureFile("Troll"));
        writeCreature("orc", creatureFile("orc"));
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QLineEdit>(*tools, "SearchMob")->setText("troll");
        findControl<QPushButton>(*tools, "Button1")->click();
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBox1")), rowOf("Troll"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Troll"));

        findControl<QLineEdit>(*tools, "SearchMob")->setText("Troll");
        findControl<QPushButton>(*tools, "Button1")->click();
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBox1")), rowOf("Troll"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Troll"));
        QCOMPARE(textOf("EditMobName"), QStringLiteral("Troll"));
        QVERIFY(recorder->messages.isEmpty());
    }

    void openingAnEntryWithoutRecordSaysSo()
    {
        writeCreature("troll", creatureFile("troll"));
        writeCreature("orc", creatureFile("orc"));
        findControl<QPushButton>(*tools, "Button29")->click();
        open("orc");
        Mob* opened = openCreature(*tools);
        // Removes the record behind the page's back, leaving a row that has none. Opening that row
        // gives a message and must leave orc as the open creature, compared by pointer with the
        // one taken before the removal.
        QVERIFY(tools->creatures().remove("troll"));
        open("troll");
        QCOMPARE(recorder->messages, QStringList({"Criatura: troll não identificada."}));
        QCOMPARE(openCreature(*tools), opened);
    }

    void failedWritesAreReported()
    {
        const std::string a = creatureFile("a"), b = creatureFile("b");
        writeCreature("a", a);
        writeCreature("b", b);
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QPushButton>(*tools, "SaveMob")->click(); // nothing open: nothing happens
        QVERIFY(recorder->messages.isEmpty());

        open("a");
        // Makes the following writes fail as if the disk were full; -1 lifts the limit again.
        ulv::setWriteLimitForTesting(10);
        findControl<QPushButton>(*tools, "SaveMob")->click();
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->messages, QStringList({"Não foi possível salvar a criatura a: disco cheio.",
                                                  "Não foi possível salvar 2 criatura(s): disco cheio."}));
        QCOMPARE(readCreature("a"), a);
        QCOMPARE(readCreature("b"), b);

        ulv::setWriteLimitForTesting(-1);
        recorder->messages.clear();
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(readCreature("b"), asSaved(b));
    }

    // Files replaced by someone else since the load are written over only
    // after "Sim": one question for "Salvar", one for all of "Salvar todos".
    void savesAskBeforeWritingOverChangedFiles()
    {
        // Seven names, because the question for many files lists the first five and counts the
        // others: 7 - 5 gives "… e mais 2".
        const QStringList names = {"a", "b", "c", "d", "e", "f", "g"};
        for (const QString& name : names)
            writeCreature(name.toStdString(), creatureFile(name.toStdString(), Random{1}));
        findControl<QPushButton>(*tools, "Button29")->click();
        for (const QString& name : names) { // the server writes them anew
            fs::remove("npc/" + name.toStdString());
            writeCreature(name.toStdString(), creatureFile(name.toStdString(), Random{2}));
        }
        open("a");
        findControl<QPushButton>(*tools, "SaveMob")->click();
        const QString one = QStringLiteral("./npc/a não é mais o arquivo que o Load leu: foi alterado, criado ou "
                                           "removido desde então.\nSobrescrever mesmo assim?");
        const QString all = QStringLiteral("Estes 7 arquivos não são mais os que o Load leu: foram alterados, "
                                           "criados ou removidos desde então.\n./npc/a\n./npc/b\n./npc/c\n"
                                           "./npc/d\n./npc/e\n… e mais 2.\nSobrescrever todos mesmo assim?");
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->questions, QStringList({one, all}));
        // No answers were queued, so both questions count as refused, each with its own message,
        // and no file is written.
        QCOMPARE(recorder->messages, QStringList({"Nada foi salvo.", "Nada foi salvo."}));
        for (const QString& name : names)
            QCOMPARE(readCreature(name.toStdString()), creatureFile(name.toStdString(), Random{2}));

        recorder->answers << true;
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->questions.size(), 3);
        QCOMPARE(recorder->messages.size(), 2);
        // After "Sim" the files hold seed 1, the loaded records, and not the seed 2 versions found
        // on disk.
        for (const QString& name : names)
            QCOMPARE(readCreature(name.toStdString()), asSaved(creatureFile(name.toStdString(), Random{1})));

        // A save also renews what the editor remembers of the files. If it kept the identities
        // from the load, its own writes would look like someone else's and bring the question up
        // again.
        findControl<QPushButton>(*tools, "SaveMob")->click(); // the files are the editor's own now
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->questions.size(), 3);
        QCOMPARE(recorder->messages.size(), 2);
    }

    void saveAllWithNothingChangedWritesNoFile()
    {
        for (const char* name : {"a", "b", "c"})
            writeCreature(name, creatureFile(name));
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QPushButton>(*tools, "SaveAllMobs")->click(); // the files take the loaded status blocks
        open("b");
        setText("EditMobRace", "12");
        findControl<QPushButton>(*tools, "SaveMob")->click();
        // Reads the identity of the three files at the time of the call; equal results before and
        // after mean that not even a rewrite with the same bytes took place.
        const auto identities = [] {
            std::vector<ulv::FileIdentity> ids;
            for (const char* name : {"a", "b", "c"})
                ids.push_back(ulv::fileIdentity(std::string("npc/") + name));
            return ids;
        };
        const std::vector<ulv::FileIdentity> before = identities();
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QVERIFY2(identities() == before, "no file written, their times kept");
        QVERIFY(recorder->messages.isEmpty() && recorder->questions.isEmpty());
    }

    // Both records carry the name "Rato", so both would be written to npc/Rato. The one loaded
    // from the file of that name wins, and Rato.old is left out and named in the message. The
    // seeds show it: npc/Rato still holds seed 4 and Rato.old its untouched seed 3.
    void saveAllSaysWhichRecordsWereLeftOut()
    {
        const std::string stale = creatureFile("Rato", Random{3});
        writeCreature("Rato", creatureFile("Rato", Random{4}));
        writeCreature("Rato.old", stale);
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->messages, QStringList({"Não foi possível salvar 1 criatura(s).\n"
                                                  "Deixadas de fora porque outra criatura grava o mesmo arquivo: "
                                                  "Rato.old."}));
        QCOMPARE(readCreature("Rato"), asSaved(creatureFile("Rato", Random{4})));
        QCOMPARE(readCreature("Rato.old"), stale);
    }

    // "Salvar todos" takes what the open creature's fields hold, as "Salvar"
    // does; a text that is not a number stops it before anything is written.
    void saveAllTakesTheOpenCreaturesTypedEdits()
    {
        const std::string original = creatureFile("mob");
        writeCreature("mob", original);
        findControl<QPushButton>(*tools, "Button29")->click();
        open("mob");
        setText("EditMobRace", "abc");
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(recorder->errors, QStringList({"'abc' is not a valid integer value"}));
        QCOMPARE(readCreature("mob"), original);
        setText("EditMobRace", "99");
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        // Reads the byte at the field's own offset in the record; the cast keeps the comparison
        // with 99u unsigned.
        QCOMPARE(static_cast<unsigned char>(readCreature("mob")[offsetof(ulv::Mob, race)]), 99u);
        QCOMPARE(textOf("EditMobRace"), QStringLiteral("99"));
    }
};

// Supplies main() with a QApplication, which the widgets need. Because the class with Q_OBJECT is
// declared in a .cpp file, moc's output is included below it, where the class is already known.
QTEST_MAIN(CreaturePageTest)
#include "CreaturePageTest.moc"
