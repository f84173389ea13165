/*
 * Runs the tests under a `QApplication`, which widgets need before they are created.
 */
#include "support/environment.h"

#include <QApplication>

int main(int argc, char** argv) {
    quorvia::testing::prepareProcess();
    const quorvia::testing::GuardedApplication<QApplication> application(argc, argv);
    return quorvia::testing::runTests(argc, argv);
}
