// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/customerlistmodel.h"
#include "customers/mainwindow.h"
#include "data/appconfig.h"
#include "data/customerstore.h"
#include "data/turkishtext.h"
#include "entry/newcustomerstore.h"
#include "entry/newcustomerwindow.h"
#include "messagerecorder.h"
#include "pgserver.h"
#include "testdatabase.h"
#include "tills.h"
#include "typing.h"
#include "waiting.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "widgets/lumbutton/lumbutton.h"

using namespace zelvora;

namespace {

// Writes the value into every row of son_musterino, so a fresh database's single counter row takes
// it. The ASSERT_TRUE only returns from this helper, so callers keep running after a failed
// update.
void setCounter(const test::TestDatabase& t, const QVariant& value)
{
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE son_musterino SET musterino = ?"), {value}));
}

// The counter's rows as text (a server keeps the counter as text, SQLite as the number it is).
QStringList counterRows(const test::TestDatabase& t)
{
    QStringList values;
    // Ordering by rowid keeps the rows in insertion order, which the multi-row expectations below
    // depend on.
    Statement q = t.db().prepare(QStringLiteral("SELECT musterino FROM son_musterino ORDER BY rowid"));
    q.exec();
    while (q.next())
        values << q.value(0).toString();
    return values;
}

qint64 customerCount(const test::TestDatabase& t)
{
    return t.db().scalar(QStringLiteral("SELECT count(*) FROM musteriler")).toLongLong();
}

// The stored row of a customer number: every field the window writes, in table order.
QStringList storedRow(const test::TestDatabase& t, const QString& musKodu)
{
    // The eleventh column is 1 only when Bakiye, Sonislem and Gun are all NULL. That lets a test
    // check that the window leaves those three fields unwritten.
    Statement q = t.db().prepare(QStringLiteral(
        "SELECT MusteriFirma, Turu, Telefon1, Telefon2, Sehir, vd, vdn, Adres, sira_anahtari, arama_anahtari, "
        "CASE WHEN Bakiye IS NULL AND Sonislem IS NULL AND Gun IS NULL THEN 1 ELSE 0 END FROM musteriler WHERE "
        "mus_kodu = ?"));
    q.addBindValue(musKodu);
    q.exec();
    QStringList fields;
    // With no row for that number the list stays empty, so a caller's size check fails and
    // value(i) yields an empty string rather than crashing.
    if (q.next())
        for (int i = 0; i < 11; ++i)
            fields << q.value(i).toString();
    return fields;
}

// Builds a real NewCustomerWindow on the test database and looks up its widgets by object name. A
// wrong name leaves the matching pointer null. The widgets belong to the window member, so the
// pointers are valid only as long as the struct lives.
struct Window
{
    explicit Window(test::TestDatabase& t)
        : window(t.db())
    {
        typeBox = window.findChild<QComboBox*>(QStringLiteral("typeBox"));
        nameBox = window.findChild<QLineEdit*>(QStringLiteral("nameBox"));
        numberBox = window.findChild<QLineEdit*>(QStringLiteral("numberBox"));
        addressBox = window.findChild<QPlainTextEdit*>(QStringLiteral("addressBox"));
        saveButton = window.findChild<LumButton*>(QStringLiteral("saveButton"));
        cancelButton = window.findChild<LumButton*>(QStringLiteral("cancelButton"));
    }
    // Focus and key tests need an active window, so this waits until the window system reports it
    // active. A failed wait aborts only this method.
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Used for the boxes the struct keeps no pointer to. Returns null if no QLineEdit child has
    // that name.
    QLineEdit* box(const char* name) const { return window.findChild<QLineEdit*>(QLatin1String(name)); }

    NewCustomerWindow window;
    QComboBox* typeBox;
    QLineEdit* nameBox;
    QLineEdit* numberBox;
    QPlainTextEdit* addressBox;
    LumButton* saveButton;
    LumButton* cancelButton;
};

// The smallest customer the store accepts: a number, a name and the type "Alıcı".
NewCustomer named(const QString& musKodu, const QString& name)
{
    NewCustomer customer;
    customer.musKodu = musKodu;
    customer.musteriFirma = name;
    customer.turu = QStringLiteral("Alıcı");
    return customer;
}

// Each TEST_P of these two fixtures runs once per engine in test::kEngines, with engineName giving
// each run its name.
class NewCustomerNumberTest : public test::EngineTest
{
};
class NewCustomerWindowTest : public test::EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, NewCustomerNumberTest, test::kEngines, test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, NewCustomerWindowTest, test::kEngines, test::engineName);

} // namespace

// Traced: 41 and 41.0 give 42, and " 41 " is trimmed to 42. A null, empty, non-numeric, fractional
// (41.5) or negative (-3) counter restarts at 1. 16777217 cannot be held in single precision, so
// counting through a float would hand out 16777216 again.
TEST(NewCustomerNumber, NextAfterTheStoredCounter)
{
    struct Case
    {
        QVariant counter;
        QString proposed;
    };
    const Case cases[] = {
        {41, QStringLiteral("42")},
        {0, QStringLiteral("1")},
        {QVariant(), QStringLiteral("1")},
        {QString(), QStringLiteral("1")},
        {QStringLiteral("abc"), QStringLiteral("1")},
        {QStringLiteral(" 41 "), QStringLiteral("42")},
        {41.0, QStringLiteral("42")},
        {41.5, QStringLiteral("1")},
        {-3, QStringLiteral("1")},
        // Plain digits beyond single precision: no "1e+07", no number handed out twice.
        {9999999, QStringLiteral("10000000")},
        {16777216, QStringLiteral("16777217")},
    };
    for (const Case& c : cases) {
        // Shows which counter value failed, since all cases share one test.
        SCOPED_TRACE(c.counter.toString().toStdString());
        EXPECT_EQ(NewCustomerStore::nextNumber(c.counter), c.proposed);
    }
}

TEST_P(NewCustomerNumberTest, LastCounterRowIsProposedAndMovedOn)
{
    test::TestDatabase t(GetParam());
    // A fresh test database already has one counter row at 0, so the rows are now 0, 7 and 41. The
    // last row, 41, is what gets proposed.
    ASSERT_TRUE(t.db().exec(QStringLiteral("INSERT INTO son_musterino (musterino) VALUES (7), (41)")));
    NewCustomerStore store(t.db());
    EXPECT_EQ(store.proposedNumber(), QStringLiteral("42"));
    ASSERT_EQ(store.add(named(QStringLiteral("42"), QStringLiteral("Ali"))), NewCustomerStore::Result::Stored);
    // Only the last row is moved on, to the number just stored. The rows before it are left as
    // they were.
    EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("42")}));
    EXPECT_EQ(store.proposedNumber(), QStringLiteral("43"));
}

TEST_P(NewCustomerNumberTest, MissingCounterRowProposesOneAndIsCreated)
{
    test::TestDatabase t(GetParam());
    // With no counter row at all, the proposal falls back to 1, and storing creates a row holding
    // the number used.
    ASSERT_TRUE(t.db().exec(QStringLiteral("DELETE FROM son_musterino")));
    NewCustomerStore store(t.db());
    EXPECT_EQ(store.proposedNumber(), QStringLiteral("1"));
    ASSERT_EQ(store.add(named(QStringLiteral("1"), QStringLiteral("Ali"))), NewCustomerStore::Result::Stored);
    EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("1")}));
    EXPECT_EQ(store.proposedNumber(), QStringLiteral("2"));
}

// Two tills save a new customer at the same moment, both having proposed the same number: each customer gets a
// number of its own from the counter, taken in its own transaction. On a server both tills first wait for a
// third that holds the counter, so they run into each other for certain.
TEST_P(NewCustomerNumberTest, TwoTillsAddingAtOnceGetNumbersOfTheirOwn)
{
    test::TestDatabase t(GetParam());
    setCounter(t, 41);
    // Declared before the holder, so a failed wait ends the holder's lock before the tills are waited for.
    std::future<std::pair<NewCustomerStore::Result, QString>> first;
    std::future<std::pair<NewCustomerStore::Result, QString>> second;
    std::unique_ptr<Database> holder;
    if (GetParam() == Engine::PostgreSQL) {
        // A separate connection locks the counter row inside an open transaction, so each till
        // blocks on it until the COMMIT below.
        holder = t.openAnother();
        ASSERT_TRUE(holder->exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(holder->exec(QStringLiteral("SELECT musterino FROM son_musterino FOR UPDATE")));
    }
    // Builds one job per till. The job captures the name by value and makes its own store on the
    // Database that onOtherTill hands it. Both ask for 42, and addUnderNextNumber reports the
    // number it actually took through the out parameter.
    const auto add = [](const QString& name) {
        return [name](Database& db) {
            QString number;
            const auto result = NewCustomerStore(db).addUnderNextNumber(named(QStringLiteral("42"), name), &number);
            return std::make_pair(result, number);
        };
    };
    first = test::onOtherTill(t.target(), add(QStringLiteral("Ali")));
    if (holder)
        ZV_WAIT_EQ(test::lockWaiters(t.db()), 1);
    second = test::onOtherTill(t.target(), add(QStringLiteral("Veli")));
    if (holder) {
        ZV_WAIT_EQ(test::lockWaiters(t.db()), 2);
        // Releasing the lock lets the queued tills take the counter in turn: 41 to 42, then 42 to
        // 43.
        ASSERT_TRUE(holder->exec(QStringLiteral("COMMIT")));
    }
    // get() blocks until each till's job has finished.
    const auto [firstResult, firstNumber] = first.get();
    const auto [secondResult, secondNumber] = second.get();
    EXPECT_EQ(firstResult, NewCustomerStore::Result::Stored);
    EXPECT_EQ(secondResult, NewCustomerStore::Result::Stored);
    QStringList numbers {firstNumber, secondNumber};
    // Without a holder (SQLite) the winner of the race is not fixed, so only the pair of numbers
    // is compared.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList {QStringLiteral("42"), QStringLiteral("43")}));
    if (holder) {
        EXPECT_EQ(firstNumber, QStringLiteral("42")); // the first to wait is the first served
    }
    EXPECT_EQ(customerCount(t), 2);
    // The single counter row ends at the last number handed out, not the next one to propose.
    EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("43")}));
}

TEST_P(NewCustomerWindowTest, SavesUnderTheProposedNumberAndMovesTheCounter)
{
    test::TestDatabase t(GetParam());
    setCounter(t, 41);
    test::MessageRecorder messages;
    {
        // The window lives only in this block, so the stored row is read after it has been
        // destroyed.
        Window w(t);
        EXPECT_EQ(w.window.objectName(), QStringLiteral("musteriekle"));
        EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Yeni Müşteri Ekle"));
        // The proposal is the counter plus one (41 gives 42), and the number box cannot be edited.
        EXPECT_EQ(w.numberBox->text(), QStringLiteral("42"));
        EXPECT_TRUE(w.numberBox->isReadOnly());
        w.showActive();
        // Index 1 is stored as "Satıcı", as the expected row below shows.
        w.typeBox->setCurrentIndex(1);
        test::typeText(w.nameBox, QStringLiteral("Şükrü Ağaç"));
        // The city box starts with its single space and typing adds after it, hence the stored
        // value " Iğdır".
        test::typeText(w.box("cityBox"), QStringLiteral("Iğdır"));
        w.saveButton->click();
        EXPECT_TRUE(messages.empty());
        // A successful save accepts the dialog and hides it, and shows no message.
        EXPECT_EQ(w.window.result(), QDialog::Accepted);
        EXPECT_FALSE(w.window.isVisible());
    }
    // Untouched optional boxes keep their single space; the name keys follow the name.
    EXPECT_EQ(storedRow(t, QStringLiteral("42")),
              (QStringList {QStringLiteral("Şükrü Ağaç"), QStringLiteral("Satıcı"), QStringLiteral(" "),
                            QStringLiteral(" "), QStringLiteral(" Iğdır"), QStringLiteral(" "), QStringLiteral(" "),
                            QStringLiteral(" "), turkish::sortKey(QStringLiteral("Şükrü Ağaç")),
                            turkish::searchKey(QStringLiteral("Şükrü Ağaç")), QStringLiteral("1")}));
    // The counter now holds the number used, so a newly opened window proposes 43.
    EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("42")}));
    Window next(t);
    EXPECT_EQ(next.numberBox->text(), QStringLiteral("43"));
}

// The server goes away under the window: the message says so, what was typed stays, and the same press stores
// the customer once the server is back.
TEST(NewCustomerWindowLostServer, SayTheServerIsAwayKeepTheBoxesAndStoreOnceItIsBack)
{
    QString error;
    // Uses a shared local PostgreSQL server that the test can stop and restart under an open
    // connection.
    test::PgServer* server = test::PgServer::instance(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    test::TestDatabase t(Engine::PostgreSQL);
    test::MessageRecorder messages;
    Window w(t);
    w.showActive();
    w.typeBox->setCurrentIndex(0);
    w.nameBox->setText(QStringLiteral("Ayşe Kaya"));

    ASSERT_TRUE(server->stop(&error)) << error.toStdString();
    // Pressed while the server is down. The message names the server's port.
    w.saveButton->click();
    ASSERT_TRUE(server->startAgain(&error)) << error.toStdString();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("Sunucuya (127.0.0.1:%1) ulaşılamıyor; müşteri kaydedilmedi. "
                             "Bağlantı gelince yeniden deneyin.")
                  .arg(server->port()));
    EXPECT_EQ(messages.last().title, QStringLiteral("Bağlantı Hatası"));
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.nameBox->text(), QStringLiteral("Ayşe Kaya"));
    // Nothing was stored and the dialog stayed open with its boxes, so the same window can retry.
    EXPECT_EQ(customerCount(t), 0);

    // The same window and connection store successfully after the restart, with no further
    // message.
    w.saveButton->click();
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(w.window.result(), QDialog::Accepted);
    EXPECT_EQ(customerCount(t), 1);
}

TEST(NewCustomerWindow, BoxesAreStoredAsTheyStand)
{
    test::TestDatabase t;
    test::MessageRecorder messages;
    Window w(t);
    w.typeBox->setCurrentIndex(0);
    // Quotes and SQL text must come back byte for byte, which shows the values are bound and not
    // spliced into the statement.
    const QString name = QStringLiteral("O'Neil \"Gıda\"'); DROP TABLE musteriler; --");
    w.nameBox->setText(name);
    w.box("taxNumberBox")->setText(QStringLiteral("12'34"));
    // A cleared box is stored as an empty string (column 3) and is not turned back into a space.
    w.box("gsmBox")->clear();
    w.addressBox->setPlainText(QStringLiteral("Atatürk Cad. No:5\nKat 2 'A'"));
    w.saveButton->click();
    ASSERT_TRUE(messages.empty());
    // A fresh counter of 0 gives number 1.
    const QStringList row = storedRow(t, QStringLiteral("1"));
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(row.at(0), name);
    EXPECT_EQ(row.at(3), QString());
    EXPECT_EQ(row.at(6), QStringLiteral("12'34"));
    EXPECT_EQ(row.at(7), QStringLiteral("Atatürk Cad. No:5\nKat 2 'A'"));
}

TEST(NewCustomerWindow, MissingTypeOrNameIsAskedForAndNothingStored)
{
    struct Case
    {
        int typeIndex;
        QString name;
        QString message;
        const char* focused;
    };
    // Index -1 means no type is chosen. Each case names the box that should receive focus after
    // the warning.
    const Case cases[] = {
        {-1, QStringLiteral("Ali"), QStringLiteral("Hesap Türü Seçin"), "typeBox"},
        {0, QString(), QStringLiteral("Müşteri Adını Yazın"), "nameBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        test::TestDatabase t;
        test::MessageRecorder messages;
        Window w(t);
        w.showActive();
        w.typeBox->setCurrentIndex(c.typeIndex);
        w.nameBox->setText(c.name);
        // Focus is moved away first, so the focus check proves the window moved it to the missing
        // box.
        w.box("phoneBox")->setFocus();
        w.saveButton->click();
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().title, QStringLiteral("Dikkat!!"));
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Exclamation);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focused));
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(customerCount(t), 0);
        // A refused save leaves the counter at its initial 0.
        EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("0")}));
    }
}

TEST(NewCustomerWindow, NameOfOneBlankIsAccepted)
{
    test::TestDatabase t;
    test::MessageRecorder messages;
    Window w(t);
    w.typeBox->setCurrentIndex(0);
    // A name of one space passes the name check and is stored unchanged.
    w.nameBox->setText(QStringLiteral(" "));
    w.saveButton->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(storedRow(t, QStringLiteral("1")).value(0), QStringLiteral(" "));
}

TEST_P(NewCustomerWindowTest, DuplicateNumberIsReportedAndNothingChanges)
{
    test::TestDatabase t(GetParam());
    setCounter(t, 41);
    // The counter proposes 42, which is already taken, so the save must collide.
    t.addCustomer(QStringLiteral("42"), QStringLiteral("Eski Müşteri"));
    test::MessageRecorder messages;
    Window w(t);
    w.showActive();
    w.typeBox->setCurrentIndex(0);
    w.nameBox->setText(QStringLiteral("Yeni Müşteri"));
    // Pressing twice shows that each press reports the collision again and never moves on to
    // another number.
    for (int attempt = 0; attempt < 2; ++attempt) {
        w.saveButton->click();
        ASSERT_EQ(messages.messages().size(), attempt + 1);
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("BU MÜŞTERİ NUMARASI KAYITLARDA MEVCUT. PROGRAMINIZDAKİ BU HATAYI LÜTFEN ")
                      + AppConfig::makerAddress() + QStringLiteral(" ADRESİNE BİLDİRİNİZ."));
        EXPECT_EQ(messages.last().title, QStringLiteral("Bilgi"));
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Information);
        EXPECT_TRUE(w.window.isVisible());
    }
    w.cancelButton->click();
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_EQ(w.window.result(), QDialog::Rejected);
    EXPECT_EQ(customerCount(t), 1);
    EXPECT_EQ(storedRow(t, QStringLiteral("42")).value(0), QStringLiteral("Eski Müşteri"));
    // Neither the cancel nor the failed saves moved the counter off 41.
    EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("41")}));
}

// A failure in either write leaves neither behind and is reported, the window staying open.
TEST(NewCustomerWindow, FailedStoreIsReportedAndLeavesNothing)
{
    // SQLite triggers that abort either the customer insert or the counter update. Both writes
    // must be undone whichever one fails.
    const char* triggers[] = {
        "CREATE TRIGGER fails BEFORE INSERT ON musteriler BEGIN SELECT RAISE(ABORT, 'disk dolu'); END",
        "CREATE TRIGGER fails BEFORE UPDATE ON son_musterino BEGIN SELECT RAISE(ABORT, 'disk dolu'); END",
    };
    for (const char* trigger : triggers) {
        SCOPED_TRACE(trigger);
        test::TestDatabase t;
        // Setting the counter first means the save updates an existing row, so the UPDATE trigger
        // fires.
        setCounter(t, 5);
        ASSERT_TRUE(t.db().exec(QString::fromLatin1(trigger)));
        test::MessageRecorder messages;
        Window w(t);
        w.showActive();
        w.typeBox->setCurrentIndex(0);
        w.nameBox->setText(QStringLiteral("Ali"));
        w.saveButton->click();
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Müşteri Kaydedilemedi.")));
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Stop);
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(customerCount(t), 0);
        // The counter still reads 5, so the customer insert did not run ahead of a failed counter
        // update, nor was it kept after one.
        EXPECT_EQ(counterRows(t), (QStringList {QStringLiteral("5")}));
    }
}

TEST(NewCustomerWindow, EnterMovesLikeTabAndEscLeavesWithoutSaving)
{
    test::TestDatabase t;
    test::MessageRecorder messages;
    Window w(t);
    w.showActive();
    const QStringList order
        = {QStringLiteral("typeBox"),      QStringLiteral("nameBox"),     QStringLiteral("phoneBox"),
           QStringLiteral("gsmBox"),       QStringLiteral("cityBox"),     QStringLiteral("taxOfficeBox"),
           QStringLiteral("taxNumberBox"), QStringLiteral("addressBox"),  QStringLiteral("numberBox"),
           QStringLiteral("saveButton"),   QStringLiteral("cancelButton")};
    // The type box holds focus when the window opens.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), order.first());
    // Type and name are filled so that a save triggered by Enter would succeed and be caught by
    // the count check.
    w.typeBox->setCurrentIndex(0);
    w.nameBox->setText(QStringLiteral("Ali"));
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Alternates between Return (odd steps) and Enter (even steps), so both keys are shown to
        // move focus along the order.
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Enter);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order.at(i));
    }
    // Enter in the address box and on "Kaydet" only moved on: no new line, nothing stored.
    EXPECT_EQ(w.addressBox->toPlainText(), QStringLiteral(" "));
    EXPECT_EQ(customerCount(t), 0);

    w.nameBox->setFocus();
    // Esc rejects the dialog even with a valid type and name entered.
    QTest::keyClick(w.nameBox, Qt::Key_Escape);
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_EQ(w.window.result(), QDialog::Rejected);
    EXPECT_EQ(customerCount(t), 0);
    EXPECT_TRUE(messages.empty());
}

TEST(NewCustomerWindow, ProposalFollowsTheCounterWhileOpen)
{
    test::TestDatabase t;
    setCounter(t, 41);
    Window w(t);
    EXPECT_EQ(w.numberBox->text(), QStringLiteral("42"));
    setCounter(t, 99);
    // The window updates its proposal from the counter on its own while open. ZV_WAIT_EQ polls
    // because the change does not show at once: 99 gives 100.
    ZV_WAIT_EQ(w.numberBox->text(), QStringLiteral("100"));
}

TEST(NewCustomerWindow, AddressReachedByKeyboardIsReplacedByWhatIsTyped)
{
    test::TestDatabase t;
    test::MessageRecorder messages;
    Window w(t);
    w.showActive();
    struct Case
    {
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The address box is reached forward with Tab and Return from the tax number box, and backward
    // with Shift+Backtab from the number box.
    const Case cases[] = {
        {"taxNumberBox", Qt::Key_Tab, Qt::NoModifier},
        {"taxNumberBox", Qt::Key_Return, Qt::NoModifier},
        {"numberBox", Qt::Key_Backtab, Qt::ShiftModifier},
    };
    const QString address = QStringLiteral("Mevlana Cad. No 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Each case starts the address box at its single space again.
        w.addressBox->setPlainText(QStringLiteral(" "));
        w.box(c.from)->setFocus();
        QTest::keyClick(w.box(c.from), c.key, c.modifiers);
        ASSERT_EQ(QApplication::focusWidget(), w.addressBox);
        test::typeText(w.addressBox, address);
        // The result has no leading space, so the space is replaced rather than typed after.
        EXPECT_EQ(w.addressBox->toPlainText(), address);
    }
    w.typeBox->setCurrentIndex(0);
    w.nameBox->setText(QStringLiteral("Ali"));
    w.saveButton->click();
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(storedRow(t, QStringLiteral("1")).value(7), address);
}

TEST(NewCustomerWindow, MainWindowAddsAndListsTheNewCustomer)
{
    test::TestDatabase t;
    setCounter(t, 41);
    test::MessageRecorder messages;
    MainWindow main(t.db());
    main.show();
    // The customer list starts with no rows, since the database holds no customers.
    main.onActivated();
    EXPECT_EQ(main.model()->rowCount(), 0);

    bool drove = false;
    // Clicking the add button opens the dialog modally and blocks inside its event loop. This
    // zero-delay timer therefore runs within that loop and fills in and saves the dialog.
    QTimer::singleShot(0, &main, [&] {
        auto* dialog = qobject_cast<NewCustomerWindow*>(QApplication::activeModalWidget());
        // A failure here returns only from the lambda, leaving drove false for the check below.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>(QStringLiteral("typeBox"))->setCurrentIndex(0);
        dialog->findChild<QLineEdit*>(QStringLiteral("nameBox"))->setText(QStringLiteral("Ahmet Yılmaz"));
        dialog->findChild<LumButton*>(QStringLiteral("saveButton"))->click();
        drove = true;
    });
    main.findChild<LumButton*>(QStringLiteral("addCustomerButton"))->click();
    // Confirms the timer ran and drove the dialog before the button click returned.
    ASSERT_TRUE(drove);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(main.model()->rowCount(), 1);
    ASSERT_TRUE(main.currentCustomer());
    // The list shows the new customer and selects it, under the proposed number 42.
    EXPECT_EQ(main.currentCustomer()->musKodu, QStringLiteral("42"));
    EXPECT_EQ(main.currentCustomer()->musteriFirma, QStringLiteral("Ahmet Yılmaz"));
}
