/*
 * Runs the map command on a small generated folder and loads both pictures back through Qt, so
 * their size is judged from the decoded files and not from what the command reports.
 */
#include "RunUlv.h"
#include "WorkDir.h"

#include "sample/Generator.h"

#include <QGuiApplication>
#include <QImage>
#include <QSvgRenderer>

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(SpawnMap, WritesAPngAndAnSvgOfTheSizeAskedFor)
{
    WorkDir dir;
    ulv::gen::Options options;
    options.creatures = 20;
    options.spawns = 40;
    options.items = 10;
    std::string error;
    ASSERT_TRUE(ulv::gen::writeFolder(".", options, error)) << error;

    UlvResult r = runUlv({"spawns", "map", "-o", "mapa.png", "--size=300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    QImage png("mapa.png");
    EXPECT_EQ(png.size(), QSize(300, 300));

    r = runUlv({"spawns", "map", "NPCGener.txt", "--labels", "--size", "400", "-o", "mapa.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    // QGuiApplication keeps referring to argc and argv, so they are locals declared before it and
    // destroyed after it. The offscreen platform lets it start on a machine without a display.
    int argc = 3;
    char name[] = "test", option[] = "-platform", platform[] = "offscreen";
    char* argv[] = {name, option, platform, nullptr};
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString("mapa.svg"));
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize(), QSize(400, 400));

    // A list that cannot be read leaves no picture behind.
    r = runUlv({"spawns", "map", "nada.txt", "-o", "nada.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists("nada.png"));
}
