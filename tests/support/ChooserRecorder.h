#pragma once
// Stands in for the desktop's choosers and browser while it lives: records
// what was asked and answers with the test's functions (by default as a user
// who gives up).

#include "ui/Choosers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class ChooserRecorder : public ulv::Choosers {
public:
    ChooserRecorder() : previous_(ulv::setChoosers(this)) {}
    ~ChooserRecorder() override { ulv::setChoosers(previous_); }
    ChooserRecorder(const ChooserRecorder&) = delete;
    ChooserRecorder& operator=(const ChooserRecorder&) = delete;

    // The answers: the folder or file chosen from the start given.
    std::function<QString(const QString& start)> onServerFolder = [](const QString&) { return QString(); };
    std::function<QString(const QString& start)> onItemList = [](const QString&) { return QString(); };

    // What was asked: where each chooser opened, the addresses shown.
    QStringList serverFolderStarts, itemListStarts;
    QList<QUrl> addresses;

    QString serverFolder(const QString& start) override
    {
        serverFolderStarts << start;
        return onServerFolder(start);
    }
    QString itemList(QWidget*, const QString& start) override
    {
        itemListStarts << start;
        return onItemList(start);
    }
    void openAddress(const QUrl& address) override { addresses << address; }

private:
    ulv::Choosers* previous_;
};
