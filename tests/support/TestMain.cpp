#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>

#include "engine/HTTPtask.h"
#include "engine/ThreadTask.h"

// Every test runs on the window thread of a headless application, as the headless program does.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The data folders the tests make are private, as the programs make theirs.
    ::umask(077);
    // Retries wait a millisecond, here and in the programs the tests start.
    qputenv("VELTRO_RETRY_BASE_MS", "1");
    THTTPtask::SetRetryBaseMs(1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("veltro-tests");
    const int status = RUN_ALL_TESTS();
    TThreadTask::ShutdownWorkers();
    return status;
}
