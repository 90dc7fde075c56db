#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "sites/SitesServer.h"

// What one run of veltro-cli gave.
struct CliResult {
    int code;
    QString out;
    QString err;
};

// veltro-cli (VELTRO_CLI, defined by the test target) run as a program of its own, on a data
// folder of its own, against the stand-in sites.
class CliFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
    }

    CliResult Cli(QStringList args) {
        args = QStringList{"--data-dir", dir.path(), "--sites",
                           QString::fromStdString(sites.HostPort())} +
               args;
        QProcess process;
        process.start(VELTRO_CLI, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    SitesServer sites;
    QTemporaryDir dir;
};
