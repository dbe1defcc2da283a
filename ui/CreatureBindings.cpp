// The creature page's fields: the rows that bind its edits to the creature
// record, and showing, reading and clearing the open creature through them.

#include "ui/CreaturePage.h"

#include "creatures/MobFields.h"
#include "platform/FixedText.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <iterator>

namespace ulv {
namespace {

// What a new page shows: the numbers 0, the skills and conditions -1, the
// equipment its item numbers 0 and every drop button this caption.
const QString kNumberStart = QStringLiteral("0");
const QString kSkillStart = QStringLiteral("-1");
const QString kDropCaption = QStringLiteral("Item name");

using MobRow = Row<CreaturePage, Field<Mob>>;

} // namespace

// The numeric fields in the order showRecord and readRecord visit them (the
// name comes first, the slot captions are shown after the special bytes). The
// tables name the page's private edits, so they belong to the page.
struct CreaturePage::Rows {
    // Being a function's static, the table is built at its first use, not at program start. It is
    // returned by reference so that it stays an array whose length std::begin and std::end can
    // tell. A row added here takes part in showing, reading, clearing and the test for typed edits
    // at once.
    static const auto& beforeSlots()
    {
        static const MobRow rows[] = {
            {&CreaturePage::raceEdit_, "EditMobRace", "Raça", kNoLimit, MobField::race},
            {&CreaturePage::merchantEdit_, "EditMobMerchant", "Merchant", kNoLimit, MobField::merchant},
            {&CreaturePage::classIdEdit_, "EditMobclassid", "Classe id", kNoLimit, MobField::classId},
            {&CreaturePage::conditionFlagEdit_, "EditMobclassid2", "Condições (flag)", kNoLimit, MobField::conditionFlag},
            {&CreaturePage::questEdit_, "EditMobQuest", "quest", kNoLimit, MobField::quest},
            {&CreaturePage::goldEdit_, "EditMobGold", "gold", kNoLimit, MobField::gold},
            {&CreaturePage::expEdit_, "EditMob_Exp", "exp", kNoLimit, MobField::exp},
            {&CreaturePage::savePosXEdit_, "EditMobSavePosX", "X Save Pos Y", kNoLimit, MobField::savePosX},
            {&CreaturePage::savePosYEdit_, "EditMobSavePosY", "X Save Pos Y", kNoLimit, MobField::savePosY},
            {&CreaturePage::levelEdit_, "EditMobLevel", "level", kNoLimit, StatusField::level},
            {&CreaturePage::defenseEdit_, "EditMobDefense", "defesa", kNoLimit, StatusField::defense},
            {&CreaturePage::damageEdit_, "EditMobDamage", "dano", kNoLimit, StatusField::damage},
            {&CreaturePage::attackSpeedEdit_, "EditMobATTSPEED", "Velocidades", kNoLimit, StatusField::attackSpeed},
            {&CreaturePage::runSpeedEdit_, "EditMobRUNSPEED", "Velocidades", kNoLimit, StatusField::runSpeed},
            {&CreaturePage::maxHpEdit_, "EditMobMaxHP", "MaxHP", kNoLimit, StatusField::maxHp},
            {&CreaturePage::maxMpEdit_, "EditMobMaxMP", "MaxMP", kNoLimit, StatusField::maxMp},
            {&CreaturePage::hpEdit_, "EditMobHP", "HP", kNoLimit, StatusField::hp},
            {&CreaturePage::mpEdit_, "EditMobMP", "MP", kNoLimit, StatusField::mp},
            {&CreaturePage::strEdit_, "EditMobStr", "Str", kNoLimit, StatusField::strength},
            {&CreaturePage::intEdit_, "EditMobInt", "Int", kNoLimit, StatusField::intelligence},
            {&CreaturePage::dexEdit_, "EditMobDex", "Dext", kNoLimit, StatusField::dexterity},
            {&CreaturePage::conEdit_, "EditMobCon", "Cons", kNoLimit, StatusField::constitution},
            {&CreaturePage::special1Edit_, "EditMobSpecial1", "Sp1", kNoLimit, StatusField::special.at(0)},
            {&CreaturePage::special2Edit_, "EditMobSpecial2", "Sp2", kNoLimit, StatusField::special.at(1)},
            {&CreaturePage::special3Edit_, "EditMobSpecial3", "Sp3", kNoLimit, StatusField::special.at(2)},
            {&CreaturePage::special4Edit_, "EditMobSpecial4", "Sp4", kNoLimit, StatusField::special.at(3)},
        };
        return rows;
    }

    // A table of its own because the numbers here are shown after the slot captions; the walks
    // over the fields take this one second.
    static const auto& afterSlots()
    {
        static const MobRow rows[] = {
            {&CreaturePage::learnEdit_, "EditMobLearn", "Skill list", kNoLimit, MobField::learn},
            {&CreaturePage::habilityBonusEdit_, "EditMobHabilityBonus", "Bonus", kNoLimit, MobField::habilityBonus},
            {&CreaturePage::masterBonusEdit_, "EditMobMasterBonus", "Bonus", kNoLimit, MobField::masterBonus},
            {&CreaturePage::skillBonusEdit_, "EditMobSkillBonus", "Bonus", kNoLimit, MobField::skillBonus},
            {&CreaturePage::saveManaEdit_, "EditMobSAVEMANA", "Salvar mana", kNoLimit, MobField::saveMana},
            {&CreaturePage::skill1Edit_, "EditMobRegister1", "Skills", kNoLimit, MobField::skills.at(0)},
            {&CreaturePage::skill2Edit_, "EditMobRegister2", "Skills", kNoLimit, MobField::skills.at(1)},
            {&CreaturePage::skill3Edit_, "EditMobRegister3", "Skills", kNoLimit, MobField::skills.at(2)},
            {&CreaturePage::skill4Edit_, "EditMobRegister4", "Skills", kNoLimit, MobField::skills.at(3)},
            {&CreaturePage::regenHpEdit_, "EditMobRegenHP", "HP Regen MP", kNoLimit, MobField::regenHp},
            {&CreaturePage::regenMpEdit_, "EditMobRegenMP", "HP Regen MP", kNoLimit, MobField::regenMp},
            {&CreaturePage::resist1Edit_, "EditMobResist1", "Sagrado", kNoLimit, MobField::resist.at(0)},
            {&CreaturePage::resist2Edit_, "EditMobResist2", "Trovão", kNoLimit, MobField::resist.at(1)},
            {&CreaturePage::resist3Edit_, "EditMobResist3", "Fogo", kNoLimit, MobField::resist.at(2)},
            {&CreaturePage::resist4Edit_, "EditMobResist4", "Gelo", kNoLimit, MobField::resist.at(3)},
        };
        return rows;
    }
};

void CreaturePage::bindFieldEdits()
{
    bindEdits(*this, Rows::beforeSlots(), *this);
    bindEdits(*this, Rows::afterSlots(), *this);
}

void CreaturePage::showRecord(const Mob& record)
{
    // Kept as the record the edits were filled from: showUntypedFields() later tells a typed text
    // from an untouched one by comparing with it.
    shown_ = record;
    nameEdit_->setText(fromCp1252(getFixed(record.name)));
    showFields(*this, Rows::beforeSlots(), record);
    // Equipment slot 0 has its own button, so the other fifteen are shifted by one:
    // equipButtons_[0] shows equip[1] and equipButtons_[14] shows equip[15].
    mobIdButton_->setText(QString::number(record.equip[0].item));
    for (int k = 0; k < 15; ++k)
        equipButtons_[k]->setText(QString::number(record.equip[k + 1].item));
    for (int k = 0; k < 64; ++k)
        dropButtons_[k]->setText(QString::number(record.inventory[k].item));
    showFields(*this, Rows::afterSlots(), record);
}

// A number that does not fit its field is refused with nothing stored; a
// text that is not a number ends the read there, with the fields before it
// already stored.
void CreaturePage::readRecord(Mob& record) const
{
    // Both tables are checked before the first store, so a number too large in the second cannot
    // leave the name and the first table already changed.
    checkTypedNumbers(*this, Rows::beforeSlots(), Rows::afterSlots());
    // The name is stored before any number is parsed, so a caller that cannot accept a half-read
    // record passes a copy, as hasTypedEdits() does. The item slots are not read back from their
    // buttons; the record keeps the ones it came with.
    setFixed(record.name, toCp1252(nameEdit_->text()));
    readFields(*this, Rows::beforeSlots(), record);
    readFields(*this, Rows::afterSlots(), record);
}

// Brings the page up to date with a changed open_ without losing what the user typed. An edit that
// still has the text of shown_ takes the new value, any other is left alone. With level 10 shown
// and 12 now in open_, an untouched "10" becomes "12" while a typed "15" stays. A creature must be
// open, as open_ is dereferenced unchecked.
void CreaturePage::showUntypedFields()
{
    const auto follow = [this](QLineEdit* edit, int length, const QString& was, const QString& now) {
        if (edit->text() == was)
            showWhole(edit, length, now);
    };
    // The name is in neither table, so it gets the same test by hand, through the same conversion
    // that filled the edit; raw bytes would not compare with the widget's text.
    if (nameEdit_->text() == fromCp1252(getFixed(shown_.name)))
        nameEdit_->setText(fromCp1252(getFixed(open_->name)));
    // Generic because the two tables are arrays of different lengths, 26 and 15 rows, and so of
    // different types.
    const auto followTable = [&](const auto& table) {
        for (const MobRow& row : table)
            follow(editOf(*this, row), row.length, fieldText(row.field, shown_), fieldText(row.field, *open_));
    };
    followTable(Rows::beforeSlots());
    followTable(Rows::afterSlots());
    // The slots are buttons without typed text, so they are set outright; there is no edit of the
    // user's to keep.
    mobIdButton_->setText(QString::number(open_->equip[0].item));
    for (int k = 0; k < 15; ++k)
        equipButtons_[k]->setText(QString::number(open_->equip[k + 1].item));
    for (int k = 0; k < 64; ++k)
        dropButtons_[k]->setText(QString::number(open_->inventory[k].item));
    // Must come last, since the comparisons above need the old values. Without it an edit that
    // just went from "10" to "12" would differ from shown_ at the next call and be taken for
    // typed.
    shown_ = *open_;
}

// Changes captions and texts only; open_ and shown_ are left as they are. Unlike
// showStartFields(), it puts a "0" in the name too and marks the slots as having no item.
void CreaturePage::clearRecord()
{
    nameEdit_->setText(QStringLiteral("0"));
    clearFields(*this, Rows::beforeSlots(), QStringLiteral("0"));
    clearFields(*this, Rows::afterSlots(), QStringLiteral("0"));
    mobIdButton_->setText(QStringLiteral("No Item"));
    for (QPushButton* button : equipButtons_)
        button->setText(QStringLiteral("No Item"));
    for (QPushButton* button : dropButtons_)
        button->setText(QStringLiteral("No Item"));
}

void CreaturePage::showStartFields()
{
    nameEdit_->clear();
    clearFields(*this, Rows::beforeSlots(), kNumberStart);
    clearFields(*this, Rows::afterSlots(), kNumberStart);
    // The skills are rows of the second table and have just been set to 0, so this has to follow
    // clearFields() or the -1 would be overwritten.
    for (QLineEdit* CreaturePage::*skill : {&CreaturePage::skill1Edit_, &CreaturePage::skill2Edit_,
                                            &CreaturePage::skill3Edit_, &CreaturePage::skill4Edit_})
        (this->*skill)->setText(kSkillStart);
    // The condition edits belong to neither table, so clearFields() does not reach them and they
    // are set here.
    for (QLineEdit* condition : conditionEdits_)
        condition->setText(kSkillStart);
    mobIdButton_->setText(kNumberStart);
    for (QPushButton* button : equipButtons_)
        button->setText(kNumberStart);
    for (QPushButton* button : dropButtons_)
        button->setText(kDropCaption);
}

// Reads the page into a copy of the open creature and compares the two, so it is the resulting
// values that count, not whether a key was pressed: a number changed and then changed back is no
// edit. Only the name and the rows of the two tables are compared; a different item in a slot is
// not noticed here.
bool CreaturePage::hasTypedEdits() const
{
    if (!open_)
        return false;
    // A copy, because readRecord() may stop half-way with some fields stored, and a mere question
    // must not alter the open creature.
    Mob typed = *open_;
    try {
        readRecord(typed);
    } catch (const std::exception&) {
        return true; // a text that is not a number is typed, and "Salvar" would stop at it
    }
    // Comparing the fields as text lets one test serve every row, whatever number type its field
    // has.
    const auto differs = [&](const auto& table) {
        return std::any_of(std::begin(table), std::end(table), [&](const MobRow& row) {
            return fieldText(row.field, typed) != fieldText(row.field, *open_);
        });
    };
    return getFixed(typed.name) != getFixed(open_->name) || differs(Rows::beforeSlots()) ||
           differs(Rows::afterSlots());
}

} // namespace ulv
