// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/clock.h"
#include "entry/entrywindow.h"
#include "messagerecorder.h"
#include "testdatabase.h"
#include "typing.h"
#include "widgets/lumbutton/lumbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

// The one customer every test works on. stored() reads only this customer's movements.
const QString kKod = QStringLiteral("42");

struct StoredRow
{
    // These are the text columns, read as strings.
    QString tarih, saat, aciklama, birim;
    // The number columns stay QVariants, so a test can tell a null from a zero.
    QVariant miktar, kdv, eklenen, odenen;
};

class EntryWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed time becomes the default date and time in the boxes, 15.03.2026 and 14:05:09,
        // and the date stored for a payment.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(14, 5, 9)));
        t.addCustomer(kKod, QStringLiteral("AHMET YILMAZ"));
    }
    void TearDown() override
    {
        // The window is destroyed before the clock is reset, so nothing in it reads the real time.
        window.reset();
        Clock::reset();
    }

    // The window as the account window opens it, shown and active so that focus can be checked.
    void open(EntryWindow::Panel panel)
    {
        // Assigning a new window destroys the one from the previous open, so each case starts from
        // a fresh window.
        window = std::make_unique<EntryWindow>(t.db());
        window->setCustomerNumber(kKod);
        window->openPanel(panel, QStringLiteral("BAŞLIK"));
        window->show();
        window->activateWindow();
        // Focus checks only hold in an active window, so the helper waits for activation before
        // onActivated runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->onActivated();
    }

    template<class T = QLineEdit> T* w(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing child records a failure naming the box.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Setting text directly gives no focus and no leaving, so a box keeps the text as set. For
    // example, "50" stays "50", whereas typeAndLeave rewrites "1.250" to "1.250,00".
    void set(const char* box, const QString& text) { w(box)->setText(text); }
    // Focus into the box, type, and leave it with Tab.
    void typeAndLeave(const char* box, const QString& text)
    {
        QLineEdit* edit = w(box);
        edit->setFocus();
        edit->clear();
        test::typeText(edit, text);
        // Leaving with Tab is what makes the window rewrite the box.
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    QList<StoredRow> stored() const
    {
        // Ordered by id, so rows come back in the order they were stored.
        Statement q = t.db().prepare(QStringLiteral("SELECT Tarih, Saat, Aciklama, Birim, Miktar, KDV, Eklenen, Odenen "
                                                    "FROM veresiye WHERE mus_kodu = ? ORDER BY id"));
        q.addBindValue(kKod);
        // This runs the statement prepared above, with kKod bound.
        q.exec();
        QList<StoredRow> rows;
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4), q.value(5), q.value(6), q.value(7)});
        return rows;
    }

    test::TestDatabase t;
    test::MessageRecorder messages;
    std::unique_ptr<EntryWindow> window;
};

TEST_F(EntryWindowTest, CreditTotalFollowsTheInputsAndIsStoredInKurus)
{
    struct Case
    {
        QString quantity, price;
        bool tax;
        QString total;
        qint64 eklenen;
        double kdv;
    };
    // The total is shown in the money format as the inputs are typed, and stored exactly to the kuruş.
    const Case cases[] = {
        {QStringLiteral("2"), QStringLiteral("10"), true, QStringLiteral("23,60"), 2360, 1.18},
        {QStringLiteral("2"), QStringLiteral("10"), false, QStringLiteral("20,00"), 2000, 1},
        {QStringLiteral("0,5"), QStringLiteral("17,90"), true, QStringLiteral("10,56"), 1056, 1.18},
        {QStringLiteral("2"), QStringLiteral("-5"), true, QStringLiteral("(11,80)"), -1180, 1.18},
        {QStringLiteral("1.000"), QStringLiteral("1.250,00"), false, QStringLiteral("1.250.000,00"), 125000000, 1},
        // Halves of a kuruş go away from zero.
        {QStringLiteral("3"), QStringLiteral("0,335"), false, QStringLiteral("1,01"), 101, 1},
        {QStringLiteral("3"), QStringLiteral("(0,335)"), false, QStringLiteral("(1,01)"), -101, 1},
        // Beyond what a double holds to the kuruş.
        {QStringLiteral("1"), QStringLiteral("70.379.739.293.941,76"), false, QStringLiteral("70.379.739.293.941,76"),
         7037973929394176, 1},
    };
    // Each case empties the movements and opens a fresh window, so exactly one row is expected.
    // For example, 0,5 × 17,90 × 1,18 = 10,561 shows as 10,56 and stores 1056. Likewise, 1.000 ×
    // 1.250,00 reads the dots as thousands marks: 1.250.000,00, or 125000000 kuruş.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.quantity + QLatin1Char(' ') + c.price).toStdString());
        t.db().exec(QStringLiteral("DELETE FROM veresiye"));
        open(EntryWindow::Panel::Credit);
        // Unticking the tax sets the factor to 1 and makes it read-only, so the total is quantity
        // × price. For example, 2 × 10 gives 20,00.
        if (!c.tax) {
            w<QCheckBox>("taxTick")->click();
            EXPECT_EQ(w<QCheckBox>("taxTick")->text(), QStringLiteral("Yok"));
            EXPECT_EQ(w("factorBox")->text(), QStringLiteral("1"));
            EXPECT_TRUE(w("factorBox")->isReadOnly());
        }
        set("quantityBox", c.quantity);
        set("unitPriceBox", c.price);
        // The total is shown as the inputs change, before any confirm. A negative one is shown in
        // parentheses: 2 × -5 × 1,18 = (11,80).
        EXPECT_EQ(w("totalBox")->text(), c.total);
        QSignalSpy storedSignal(window.get(), &EntryWindow::entryStored);
        w<LumButton>("creditConfirmButton")->click();
        // The total is still the same after confirming. Exactly one entryStored signal is emitted
        // and the dialog is accepted.
        EXPECT_EQ(w("totalBox")->text(), c.total);
        EXPECT_EQ(storedSignal.size(), 1);
        EXPECT_EQ(window->result(), QDialog::Accepted);
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().eklenen.toLongLong(), c.eklenen);
        EXPECT_DOUBLE_EQ(rows.first().kdv.toDouble(), c.kdv);
        // A credit row leaves Odenen null.
        EXPECT_TRUE(rows.first().odenen.isNull());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EntryWindowTest, CreditRowCarriesTheTypedValues)
{
    open(EntryWindow::Panel::Credit);
    // The heading given to openPanel is shown, and only the credit panel is visible.
    EXPECT_EQ(w<QLabel>("creditHeading")->text(), QStringLiteral("BAŞLIK"));
    EXPECT_FALSE(w<QWidget>("paymentPanel")->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The credit panel opens with the cursor in the description.
    EXPECT_TRUE(w("descriptionBox")->hasFocus());
    EXPECT_EQ(w("creditDateBox")->text(), QStringLiteral("15.03.2026"));
    EXPECT_EQ(w("creditTimeBox")->text(), QStringLiteral("14:05:09"));
    EXPECT_EQ(w<QComboBox>("unitBox")->currentText(), QStringLiteral("Adet"));
    EXPECT_GT(w<QComboBox>("unitBox")->count(), 5);

    set("descriptionBox", QStringLiteral("Şeker 'küp'"));
    set("quantityBox", QStringLiteral("2,5"));
    w<QComboBox>("unitBox")->setFocus();
    QTest::keyClick(w<QComboBox>("unitBox"), Qt::Key_Down); // picks "Kg"
    EXPECT_EQ(window->unitMirror(), QStringLiteral("Kg"));
    typeAndLeave("unitPriceBox", QStringLiteral("1.250"));
    // Leaving the price box rewrites "1.250" with two decimals, the dot being read as a thousands
    // mark.
    EXPECT_EQ(w("unitPriceBox")->text(), QStringLiteral("1.250,00"));
    set("creditDateBox", QStringLiteral("1.2.2026"));
    set("creditTimeBox", QStringLiteral("08:30"));
    w<LumButton>("creditConfirmButton")->click();

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    // The typed "1.2.2026" is stored as 2026-02-01, and "08:30" is stored with seconds as
    // 08:30:00.
    EXPECT_EQ(rows.first().tarih, QStringLiteral("2026-02-01"));
    EXPECT_EQ(rows.first().saat, QStringLiteral("08:30:00"));
    EXPECT_EQ(rows.first().aciklama, QStringLiteral("Şeker 'küp'"));
    EXPECT_EQ(rows.first().birim, QStringLiteral("Kg"));
    // "2,5" is read with the comma as the decimal mark.
    EXPECT_DOUBLE_EQ(rows.first().miktar.toDouble(), 2.5);
    EXPECT_EQ(rows.first().eklenen.toLongLong(), 368750); // 1.250 × 2,5 × 1,18
}

TEST_F(EntryWindowTest, CreditIsRefusedWithAMessageUntilItMakesSense)
{
    struct Case
    {
        const char* box;
        QString text;
        QString message;
    };
    // In the order of the checks: empty fields first, then fields that are not numbers, dates or times.
    const Case cases[] = {
        {"descriptionBox", QString(), QStringLiteral("Açıklama Yazın.")},
        {"quantityBox", QString(), QStringLiteral("Miktarı Girin.")},
        {"unitBox", QString(), QStringLiteral("Birimi Seçin.")},
        {"unitPriceBox", QString(), QStringLiteral("Birim Fiyatını Yazın")},
        {"quantityBox", QStringLiteral("abc"), QStringLiteral("Geçerli Bir Miktar Girin.")},
        {"unitPriceBox", QStringLiteral("on lira"), QStringLiteral("Geçerli Bir Birim Fiyatı Girin.")},
        // A dot typed as the decimal mark would store ten to a thousand times the amount.
        {"quantityBox", QStringLiteral("0.5"), QStringLiteral("Geçerli Bir Miktar Girin.")},
        {"unitPriceBox", QStringLiteral("17.90"), QStringLiteral("Geçerli Bir Birim Fiyatı Girin.")},
        {"unitPriceBox", QStringLiteral("12.5"), QStringLiteral("Geçerli Bir Birim Fiyatı Girin.")},
        {"factorBox", QStringLiteral("%18"), QStringLiteral("Geçerli Bir KDV Oranı Girin.")},
        // A percentage typed for the factor, or a factor outside 0 % to 100 % VAT.
        {"factorBox", QStringLiteral("18"), QStringLiteral("Geçerli Bir KDV Oranı Girin.")},
        {"factorBox", QStringLiteral("0,99"), QStringLiteral("Geçerli Bir KDV Oranı Girin.")},
        {"factorBox", QStringLiteral("2,01"), QStringLiteral("Geçerli Bir KDV Oranı Girin.")},
        {"creditDateBox", QStringLiteral("31.02.2026"), QStringLiteral("Geçerli Bir Tarih Girin.")},
        {"creditTimeBox", QStringLiteral("25:10"), QStringLiteral("Geçerli Bir Saat Girin.")},
    };
    // Each case leaves one field wrong, plus a wrong time, which is checked last. Only the first
    // failing check may speak, so the message, title, icon and focus all name the case's box, and
    // nothing is stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        open(EntryWindow::Panel::Credit);
        set("quantityBox", QStringLiteral("2"));
        set("unitPriceBox", QStringLiteral("10"));
        // The unit box is a combo and cannot take text, so the units table is emptied and the list
        // reloaded through birimgrup.
        if (QString::fromLatin1(c.box) == QLatin1String("unitBox")) {
            t.db().exec(QStringLiteral("DELETE FROM birimler"));
            window->birimgrup();
        } else {
            set(c.box, c.text);
        }
        // The time, checked last, is wrong in every case: a later wrong field never comes first.
        if (QString::fromLatin1(c.box) != QLatin1String("creditTimeBox"))
            set("creditTimeBox", QStringLiteral("99"));
        messages.clear();
        w<LumButton>("creditConfirmButton")->click();
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().title, QStringLiteral("Dikkat!!"));
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Exclamation);
        // The cursor is sent to the field the message is about.
        EXPECT_TRUE(w<QWidget>(c.box)->hasFocus());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(stored().isEmpty());
        // Puts back an "Adet" unit only when the table was emptied, so the next case has a unit to
        // pick.
        t.db().exec(QStringLiteral("INSERT INTO birimler (birimadi) SELECT 'Adet' WHERE NOT EXISTS "
                                   "(SELECT 1 FROM birimler)"));
    }
}

TEST_F(EntryWindowTest, ATotalBeyondSixtyFourBitsIsRefused)
{
    // 1.000.000 × 100.000.000.000.000 is 10^20 TL, or 10^22 kuruş, far above the largest qint64 of
    // about 9.22 × 10^18. The total box stays empty, and the confirm is refused with a message,
    // focus on the price.
    open(EntryWindow::Panel::Credit);
    set("quantityBox", QStringLiteral("1.000.000"));
    set("unitPriceBox", QStringLiteral("100.000.000.000.000"));
    EXPECT_TRUE(w("totalBox")->text().isEmpty());
    w<LumButton>("creditConfirmButton")->click();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("Toplam Fiyat Çok Büyük. Miktarı ve Birim Fiyatını Kontrol Edin."));
    EXPECT_TRUE(w("unitPriceBox")->hasFocus());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(EntryWindowTest, TheMovementAndTheCustomerRowAreStoredTogether)
{
    const auto customer = [&](const char* column) {
        return t.db().scalar(QStringLiteral("SELECT %1 FROM musteriler WHERE mus_kodu = ?").arg(QLatin1String(column)),
                             {kKod});
    };
    // A balance never computed, with a movement already in the account, and an old last-transaction date.
    ASSERT_TRUE(t.db().exec(
        QStringLiteral("UPDATE musteriler SET Bakiye = NULL, Sonislem = '2026-01-01', Gun = -73 WHERE mus_kodu = ?"),
        {kKod}));
    // This is an existing credit of 10000 kuruş, while Bakiye is null.
    t.addMovement(kKod, QDate(2026, 1, 1), 10000, {});

    // No turn of the event loop after "Onayla": the row is already in the file with the movement.
    open(EntryWindow::Panel::Payment);
    set("amountBox", QStringLiteral("30"));
    // The payment of 30,00 is 3000 kuruş. The balance is taken from the movements, 10000 − 3000 =
    // 7000, and the last-transaction date moves to the fixed today with Gun 0. All of this is read
    // right after the click.
    w<LumButton>("paymentConfirmButton")->click();
    EXPECT_EQ(customer("Bakiye").toLongLong(), 7000);
    EXPECT_EQ(customer("Sonislem").toString(), QStringLiteral("2026-03-15"));
    EXPECT_EQ(customer("Gun").toLongLong(), 0);
    open(EntryWindow::Panel::Credit);
    set("quantityBox", QStringLiteral("2"));
    set("unitPriceBox", QStringLiteral("10"));
    // A credit of 2 × 10 × 1,18 = 23,60 adds 2360, giving 9360. With three movements in the file,
    // the customer row and the movements agree.
    w<LumButton>("creditConfirmButton")->click();
    EXPECT_EQ(customer("Bakiye").toLongLong(), 7000 + 2360);
    ASSERT_EQ(stored().size(), 3);
    EXPECT_TRUE(messages.empty());

    // A customer row that cannot be written keeps the movement out of the file as well.
    ASSERT_TRUE(t.db().exec(
        QStringLiteral("CREATE TRIGGER engel BEFORE UPDATE ON musteriler BEGIN SELECT RAISE(ABORT, 'kilitli'); END")));
    open(EntryWindow::Panel::Payment);
    set("amountBox", QStringLiteral("50"));
    // The refused customer row takes the payment down with it: still three rows, the balance still
    // 9360, a Stop message carrying the trigger's text, and the window left open.
    w<LumButton>("paymentConfirmButton")->click();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().icon, MessageBox::Icon::Stop);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("kilitli")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(customer("Bakiye").toLongLong(), 9360);
}

TEST_F(EntryWindowTest, FactorsFromNoVatToFullVatAreStored)
{
    // 1 is no VAT and 2 is 100 % VAT. Both are accepted, and the window closes after each.
    for (const QString& factor : {QStringLiteral("1"), QStringLiteral("2")}) {
        open(EntryWindow::Panel::Credit);
        set("quantityBox", QStringLiteral("1"));
        set("unitPriceBox", QStringLiteral("10"));
        set("factorBox", factor);
        w<LumButton>("creditConfirmButton")->click();
        EXPECT_FALSE(window->isVisible()) << factor.toStdString();
    }
    ASSERT_EQ(stored().size(), 2);
    // 1 × 10 × 1 = 10,00 gives 1000. Next, 1 × 10 × 2 = 20,00 gives 2000.
    EXPECT_EQ(stored().at(0).eklenen.toLongLong(), 1000);
    EXPECT_EQ(stored().at(1).eklenen.toLongLong(), 2000);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EntryWindowTest, BothPanelsHaveOneSizeInOnePlace)
{
    // A larger font, as on a screen with bigger text: the credit panel's rows then need more than the minimum.
    const QFont before = QApplication::font();
    // A 20-pixel font makes the credit panel's rows need more room than the minimum.
    QFont larger(QStringLiteral("DejaVu Sans"));
    larger.setPixelSize(20);
    QApplication::setFont(larger);
    // The guard puts the application font back when the test leaves this scope, whether or not its
    // checks pass.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    open(EntryWindow::Panel::Credit);
    const QRect credit = w<QWidget>("creditPanel")->geometry();
    const QSize creditWindow = window->size();
    open(EntryWindow::Panel::Payment);
    // The payment panel takes the credit panel's exact geometry, and the window keeps one size for
    // both.
    EXPECT_EQ(w<QWidget>("paymentPanel")->geometry(), credit);
    EXPECT_EQ(window->size(), creditWindow);
    EXPECT_GE(credit.width(), 640);
    EXPECT_GE(credit.height(), 240);
}

TEST_F(EntryWindowTest, FactorAndPriceBoxesAreRewrittenWhenLeft)
{
    open(EntryWindow::Panel::Credit);
    // The factor box turns a dot into the decimal comma.
    typeAndLeave("factorBox", QStringLiteral("1.08"));
    EXPECT_EQ(w("factorBox")->text(), QStringLiteral("1,08"));
    typeAndLeave("factorBox", QStringLiteral("1,2a"));
    // Unparsable text is kept and upper-cased, not rejected.
    EXPECT_EQ(w("factorBox")->text(), QStringLiteral("1,2A"));
    typeAndLeave("unitPriceBox", QStringLiteral("-1234,5"));
    // A negative price is rewritten in parentheses, with thousands dots and two decimals.
    EXPECT_EQ(w("unitPriceBox")->text(), QStringLiteral("(1.234,50)"));
    typeAndLeave("unitPriceBox", QStringLiteral("abc"));
    EXPECT_EQ(w("unitPriceBox")->text(), QStringLiteral("abc"));
    // A total that cannot be computed keeps its text.
    set("totalBox", QStringLiteral("7"));
    set("quantityBox", QStringLiteral("abc"));
    // With a quantity that is not a number, the total box is not cleared.
    EXPECT_EQ(w("totalBox")->text(), QStringLiteral("7"));
}

TEST_F(EntryWindowTest, PaymentIsStoredAsItsAmountInKurus)
{
    struct Case
    {
        QString typed, shown;
        qint64 odenen;
    };
    const Case cases[]
        = {{QStringLiteral("150"), QStringLiteral("150,00"), 15000},
           {QStringLiteral("(20,00)"), QStringLiteral("(20,00)"), -2000},
           {QStringLiteral("-20"), QStringLiteral("(20,00)"), -2000},
           {QStringLiteral("1.234,565"), QStringLiteral("1.234,57"), 123457},
           {QStringLiteral("70.379.739.293.941,76"), QStringLiteral("70.379.739.293.941,76"), 7037973929394176}};
    // Each case stores one payment into an emptied table. "1.234,565" rounds half away from zero
    // to 1.234,57, which is 123457 kuruş. Both "-20" and "(20,00)" store -2000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        t.db().exec(QStringLiteral("DELETE FROM veresiye"));
        open(EntryWindow::Panel::Payment);
        EXPECT_TRUE(w("amountBox")->hasFocus());
        EXPECT_FALSE(w<QWidget>("creditPanel")->isVisible());
        typeAndLeave("amountBox", c.typed);
        EXPECT_EQ(w("amountBox")->text(), c.shown);
        w<LumButton>("paymentConfirmButton")->click();
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().odenen.toLongLong(), c.odenen);
        // A payment row gets the description "ÖDEME YAPILDI" and the fixed today as its date.
        EXPECT_EQ(rows.first().aciklama, QStringLiteral("ÖDEME YAPILDI"));
        EXPECT_EQ(rows.first().tarih, QStringLiteral("2026-03-15"));
        // Eklenen and Miktar stay null and Birim stays empty.
        EXPECT_TRUE(rows.first().eklenen.isNull());
        EXPECT_TRUE(rows.first().miktar.isNull());
        EXPECT_TRUE(rows.first().birim.isEmpty());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EntryWindowTest, PaymentIsRefusedWithAMessageUntilItMakesSense)
{
    struct Case
    {
        const char* box;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"paymentDescriptionBox", QString(), QStringLiteral("Açıklama Yazın.")},
        {"amountBox", QString(), QStringLiteral("Ödenen Miktarı Girin.")},
        {"amountBox", QStringLiteral("yüz"), QStringLiteral("Geçerli Bir Ödeme Miktarı Girin.")},
        {"amountBox", QStringLiteral("12.5"), QStringLiteral("Geçerli Bir Ödeme Miktarı Girin.")},
        {"amountBox", QStringLiteral("92.233.720.368.547.758,08"), QStringLiteral("Ödenen Miktar Çok Büyük.")},
        {"paymentDateBox", QStringLiteral("dün"), QStringLiteral("Geçerli Bir Tarih Girin.")},
        {"paymentTimeBox", QStringLiteral("12.30"), QStringLiteral("Geçerli Bir Saat Girin.")},
    };
    // Here only one field is wrong in each case, with the amount otherwise "50". For example,
    // "92.233.720.368.547.758,08" is 9223372036854775808 kuruş, one above the largest qint64, so
    // it gets its own message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        open(EntryWindow::Panel::Payment);
        set("amountBox", QStringLiteral("50"));
        set(c.box, c.text);
        messages.clear();
        w<LumButton>("paymentConfirmButton")->click();
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().title, QStringLiteral("Dikkat!!"));
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Exclamation);
        // Focus goes to the field the message names, and nothing is stored.
        EXPECT_TRUE(w<QWidget>(c.box)->hasFocus());
        EXPECT_TRUE(stored().isEmpty());
    }
}

TEST_F(EntryWindowTest, KeysAndCancelCloseWithoutStoring)
{
    open(EntryWindow::Panel::Credit);
    set("quantityBox", QStringLiteral("2"));
    set("unitPriceBox", QStringLiteral("10"));
    // Return in the description moves the cursor to the next box instead of confirming.
    QTest::keyClick(w("descriptionBox"), Qt::Key_Return);
    EXPECT_TRUE(w("quantityBox")->hasFocus());
    // Enter on a button moves on as well: only "Onayla" itself stores.
    w<LumButton>("creditConfirmButton")->setFocus();
    QTest::keyClick(w<LumButton>("creditConfirmButton"), Qt::Key_Enter);
    EXPECT_TRUE(window->isVisible());
    // Escape closes the window as rejected, without storing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);

    open(EntryWindow::Panel::Payment);
    set("amountBox", QStringLiteral("10"));
    // The payment's cancel button also closes without storing.
    w<LumButton>("paymentCancelButton")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(EntryWindowTest, AFailedStoreIsReportedAndTheWindowStaysOpen)
{
    // Every insert into veresiye now aborts with "disk dolu".
    ASSERT_TRUE(t.db().exec(
        QStringLiteral("CREATE TRIGGER engel BEFORE INSERT ON veresiye BEGIN SELECT RAISE(ABORT, 'disk dolu'); END")));
    open(EntryWindow::Panel::Payment);
    set("amountBox", QStringLiteral("50"));
    QSignalSpy storedSignal(window.get(), &EntryWindow::entryStored);
    // The failed store shows a Stop message that starts with "Ödeme kaydedilemedi" and carries the
    // database's text. The window stays open and entryStored is not emitted.
    w<LumButton>("paymentConfirmButton")->click();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().icon, MessageBox::Icon::Stop);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Ödeme kaydedilemedi")));
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("disk dolu")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storedSignal.size(), 0);
}

// A credit that takes the balance over the credit limit asks first: "Hayır" stores nothing and leaves the window
// as it was, "Evet" stores the credit once.
TEST_F(EntryWindowTest, ACreditOverTheLimitIsStoredOnlyAfterEvet)
{
    // The limit is 1.500,00 TL. The credit, 2 × 50 × 1,18 = 118,00, is 11800 kuruş, and 140000 +
    // 11800 = 151800 is above 150000, so the window asks first.
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET Bakiye = 140000, KrediLimiti = 150000")));
    open(EntryWindow::Panel::Credit);
    set("descriptionBox", QStringLiteral("Un"));
    set("quantityBox", QStringLiteral("2"));
    set("unitPriceBox", QStringLiteral("50")); // 118,00 with VAT: 1.518,00 in all
    w("quantityBox")->setFocus();
    QSignalSpy storedSignal(window.get(), &EntryWindow::entryStored);

    // The next question is answered "Hayır".
    messages.answerNext(MessageBox::Answer::No);
    w<LumButton>("creditConfirmButton")->click();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("Bu kayıtla müşterinin bakiyesi kredi limitini (1.500,00 TL) "
                             "aşıyor. Yine de kaydedilsin mi?"));
    EXPECT_EQ(messages.last().buttons, MessageBox::Buttons::YesNo);
    EXPECT_TRUE(stored().isEmpty());
    // After "Hayır" the balance is untouched, no signal is emitted, and the window stays open and
    // not accepted.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT Bakiye FROM musteriler")).toLongLong(), 140000);
    EXPECT_EQ(storedSignal.size(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->result(), QDialog::Accepted);
    // The boxes keep their text, and the cursor returns to the box that held it before the
    // confirm.
    EXPECT_TRUE(w("quantityBox")->hasFocus());
    EXPECT_EQ(w("descriptionBox")->text(), QStringLiteral("Un"));
    EXPECT_EQ(w("quantityBox")->text(), QStringLiteral("2"));
    EXPECT_EQ(w("unitPriceBox")->text(), QStringLiteral("50"));
    // The timer named totalTimer is still running after the "Hayır" answer.
    EXPECT_TRUE(w<QTimer>("totalTimer")->isActive());

    // The next question is answered "Evet".
    messages.answerNext(MessageBox::Answer::Yes);
    w<LumButton>("creditConfirmButton")->click();
    // The second message is the same question asked again. This time the credit is stored once and
    // the balance becomes 151800.
    EXPECT_EQ(messages.messages().size(), 2);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().eklenen.toLongLong(), 11800);
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT Bakiye FROM musteriler")).toLongLong(), 151800);
    EXPECT_EQ(storedSignal.size(), 1);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(EntryWindowTest, NoLimitQuestionAtTheLimitWithoutOneOrForAPayment)
{
    struct Case
    {
        const char* what;
        qint64 bakiye;
        QVariant limit;
        EntryWindow::Panel panel;
    };
    // The credit below is 118,00; the payment 50,00.
    const Case cases[] = {
        {"credit up to the limit", 138200, qint64(150000), EntryWindow::Panel::Credit},
        {"credit without a limit", 99999900, QVariant(), EntryWindow::Panel::Credit},
        {"payment while over the limit", 200000, qint64(150000), EntryWindow::Panel::Payment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.db().exec(QStringLiteral("DELETE FROM veresiye"));
        ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET Bakiye = ?, KrediLimiti = ?"),
                                {c.bakiye, c.limit.isNull() ? QVariant(QMetaType::fromType<qint64>()) : c.limit}));
        open(c.panel);
        if (c.panel == EntryWindow::Panel::Credit) {
            set("quantityBox", QStringLiteral("2"));
            set("unitPriceBox", QStringLiteral("50"));
            w<LumButton>("creditConfirmButton")->click();
        } else {
            set("amountBox", QStringLiteral("50"));
            w<LumButton>("paymentConfirmButton")->click();
        }
        // If a question was asked anyway, its text is printed.
        EXPECT_TRUE(messages.empty()) << messages.last().text.toStdString();
        EXPECT_EQ(stored().size(), 1);
        EXPECT_EQ(window->result(), QDialog::Accepted);
    }
}

} // namespace

// The frameless window is framed by a 2-pixel blue border on every side, in both panels.
TEST_F(EntryWindowTest, TheWindowIsFramedInBlue)
{
    // The blue the border is checked against.
    const QRgb blue = qRgb(0x2F, 0x55, 0x97);
    for (const EntryWindow::Panel panel : {EntryWindow::Panel::Credit, EntryWindow::Panel::Payment}) {
        open(panel);
        // The grab is converted to RGB32, so each pixel reads with full alpha, as qRgb builds the
        // expected colour.
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int right = image.width() - 1, bottom = image.height() - 1;
        // The points cover the four corners, the second row and column from the top and left, the
        // second column from the right, the second row from the bottom, and a point a third of the
        // way down the left edge.
        const QPoint inBorder[] = {{0, 0},
                                   {1, 1},
                                   {right, 0},
                                   {right - 1, bottom / 2},
                                   {0, bottom},
                                   {right, bottom},
                                   {image.width() / 2, 1},
                                   {image.width() / 2, bottom - 1},
                                   {1, bottom / 2},
                                   {0, bottom / 3}};
        for (const QPoint& p : inBorder)
            EXPECT_EQ(image.pixel(p), blue) << p.x() << ',' << p.y();
    }
}
