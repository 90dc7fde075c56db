#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/ThreadTask.h"

// Every test runs on the window thread of a headless application, as the headless program does.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("veltro-tests");
    const int status = RUN_ALL_TESTS();
    TThreadTask::ShutdownWorkers();
    return status;
}
