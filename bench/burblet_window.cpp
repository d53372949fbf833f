// Burblet's window as the application builds it (theme, real scheduler,
// controller with the system's dependencies, the window), instrumented.
// The state file goes to the folder the launcher gives as HOME.
#include <QApplication>
#include <QIcon>

#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "ui/LiquidGauge.h"
#include "ChildProbe.h"
#include "controller/Scheduler.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Burblet"));
    burb::RealScheduler scheduler;
    burb::BurbDependencies deps = burb::BurbDependencies::system(&scheduler);
    deps.chooseFolder = [](const QString &) { return std::optional<QString>(); };
    deps.openFolder = [](const QString &) {};
    burb::BurbTheme::apply();
    app.setWindowIcon(QIcon(QPixmap::fromImage(burb::BurbTheme::picture(QStringLiteral(":/BurbIcon.png")))));
    burb::BurbViewModel model(std::move(deps));
    burb::BurbWindow window(&model, &scheduler);
    // The launcher animates its yardstick at the same rate.
    std::printf("frame-ms %d\n", burb::LiquidGauge::calmFrameMs);
    std::fflush(stdout);
    burbbench::ChildProbe probe(
        &window, burbbench::idleSecondsArgument(argc, argv), burbbench::thenArgument(argc, argv));
    window.show();
    const int status = app.exec();
    model.shutdown();
    return status;
}
