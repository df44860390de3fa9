// A running copy of the program as far as the data folder is concerned, run by
// test_single_instance as a child process: claims the data folder given as the first argument
// (the second is the runtime folder), prints what the claim gave ("first", "broughtForward",
// "alreadyOpen"), then runs until ended, printing "forward" for each request to come forward.

#include "app/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, &instance, [] {
        std::printf("forward\n");
        std::fflush(stdout);
    });
    const SingleInstance::Claim claim = instance.claim();
    std::printf("%s\n",
                claim == SingleInstance::Claim::first                ? "first"
                    : claim == SingleInstance::Claim::broughtForward ? "broughtForward"
                                                                     : "alreadyOpen");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
