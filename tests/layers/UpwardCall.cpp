// A file in the engine's position that calls into a run without its header: it must not link.
#include <QStringList>

class TCollectRun {
  public:
    static QStringList PageAddresses(const QString& keyword, int startPage, int endPage);
};

QStringList ProbeAddresses() {
    return TCollectRun::PageAddresses("x", 1, 1);
}
