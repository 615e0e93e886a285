/*
 * Installs ApplicationStyle over the platform's default style and checks that it changes nothing
 * visible while putting off the reading of tool bar extension icons. The style set in initTestCase
 * is shared by the tests after it, and Qt Test runs the slots in the order declared. That order
 * matters: the plugin check looks at the whole process, so it has to come before the tests that
 * draw icons.
 */
#include "platform/gui/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

QToolButton *ExtensionButton(const QToolBar &bar)
{
    // Qt gives its internal extension button this object name; a bar without such a child yields
    // null.
    return bar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
}

bool ImagePluginMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A loaded plugin shows up as a mapped file whose path holds its folder, imageformats. If the
    // maps can't be opened the result is false.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

// The application's style looks as the one it stands in for, and a tool
// bar made under it reads its extension icon only when that is drawn.
class TestApplicationStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Name and palette are taken before setStyle, since afterwards they would be read with the
        // new style in place.
        defaultName_ = QApplication::style()->name();
        defaultPalette_ = QApplication::palette();
        QApplication::setStyle(new ApplicationStyle);
    }

    void standsInForTheDefaultStyle()
    {
        const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name(), defaultName_);
        QCOMPARE(QApplication::palette(), defaultPalette_);
        QCOMPARE(style->pixelMetric(QStyle::PM_ToolBarExtensionExtent),
                 style->baseStyle()->pixelMetric(QStyle::PM_ToolBarExtensionExtent));
    }

    // Nothing else here reads an image before this.
    void toolBarsLoadNoImagePlugin()
    {
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            QToolBar bar;
            bar.setOrientation(orientation);
            bar.addAction(QStringLiteral("one"));
            bar.adjustSize();
            // The button must already hold an icon here, so the check after the loop can't pass
            // merely because none was set.
            QVERIFY(!ExtensionButton(bar)->icon().isNull());
        }
        QVERIFY2(!ImagePluginMapped(), "making a tool bar loaded the image format plugins");
    }

    void extensionIconReadWhenDrawn_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("which");
        QTest::newRow("horizontal") << Qt::Horizontal << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("vertical") << Qt::Vertical << int(QStyle::SP_ToolBarVerticalExtensionButton);
    }
    void extensionIconReadWhenDrawn()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, which);
        QToolBar bar;
        bar.setOrientation(orientation);
        bar.addAction(QStringLiteral("one"));
        bar.adjustSize();
        QToolButton *extension = ExtensionButton(bar);
        QVERIFY(extension);

        const QStyle *base = qobject_cast<QProxyStyle *>(QApplication::style())->baseStyle();
        // The base style is asked directly, past the proxy, for the icon to compare with.
        const QIcon expected = base->standardIcon(QStyle::StandardPixmap(which));
        const QIcon icon = extension->icon();
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        // Six requests per orientation; side 16 at ratio 2.0, for example, asks for up to 32 by 32
        // device pixels.
        for (int side : {8, 16, 32})
            for (qreal ratio : {1.0, 2.0}) {
                const QSize size(side, side);
                QCOMPARE(icon.actualSize(size), expected.actualSize(size));
                QCOMPARE(icon.pixmap(size, ratio, QIcon::Disabled).toImage(),
                         expected.pixmap(size, ratio, QIcon::Disabled).toImage());
            }
        QImage painted(16, 16, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // Copied while still blank, so both icons are painted on the same transparent ground.
        QImage wanted = painted;
        QPainter into(&painted);
        icon.paint(&into, QRect(0, 0, 16, 16));
        into.end();
        QPainter again(&wanted);
        expected.paint(&again, QRect(0, 0, 16, 16));
        again.end();
        QCOMPARE(painted, wanted);
    }

    // A style replaced after the tool bar was made leaves it an empty icon,
    // not one drawn by a style that is gone.
    void iconOutlivesItsStyle()
    {
        QToolBar bar;
        const QIcon icon = ExtensionButton(bar)->icon();
        // QApplication owns its style and deletes the old one here, while the icon copied above
        // still refers to it.
        QApplication::setStyle(new ApplicationStyle);
        QVERIFY(icon.pixmap(16).isNull());
    }

private:
    QString defaultName_;
    QPalette defaultPalette_;
};

QTEST_MAIN(TestApplicationStyle)
#include "tst_applicationstyle.moc"
