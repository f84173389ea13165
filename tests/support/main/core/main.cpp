/*
 * Prepares the process before the application object exists, then runs the tests within its
 * lifetime.
 */
#include "support/environment.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    quorvia::testing::prepareProcess();
    const quorvia::testing::GuardedApplication<QCoreApplication> application(argc, argv);
    return quorvia::testing::runTests(argc, argv);
}
