#include "app/ui/application.h"
#include "support/error.h"

#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

// An error a slot lets out ends that action only: it is reported, and the next event is
// delivered as usual.
TEST(Application, AnErrorOutOfASlotEndsThatActionOnly)
{
    auto *application = qobject_cast<app::Application *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QStringList reported;
    application->setErrorReport([&reported](const QString &text) { reported << text; });
    const auto restore = qScopeGuard([application] {
        application->setErrorReport(
            [](const QString &text) { ADD_FAILURE() << "An error escaped an event handler: " << text.toStdString(); });
    });

    bool later = false;
    QTimer::singleShot(0, [] { throw support::Error(QStringLiteral("Refused path: ../x")); });
    QTimer::singleShot(0, [] { throw std::runtime_error("std::bad_alloc"); });
    QTimer::singleShot(0, [&later] { later = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QStringList({"Refused path: ../x", "std::bad_alloc"}));
    EXPECT_TRUE(later);
}
