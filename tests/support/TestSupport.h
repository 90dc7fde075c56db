#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A fresh data folder for one test; the store and the side files go there.
class TempDataFolder {
  public:
    TempDataFolder();
    QString Path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};

// Runs the event loop of the window thread until the condition holds or the time is up;
// returns the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs the event loop for a while.
void PumpFor(int ms);

#include <QVariant>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

// Runs the sqlite3 tool on the store's file, as another program of the user would, and returns
// what it printed; a failure of the tool fails the test.
QString SqliteTool(const QString& script);
