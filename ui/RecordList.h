#pragma once

#include "store/RowReader.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <vector>

class TWindow;

// One column of a record list: caption, width in pixels (0: the default 50), whether it takes
// the remaining width, whether its cells are centred, and the store field it shows.
struct TColumn {
    QString Caption;
    int Width = 0;
    bool Fill = false;
    bool Centred = false;
    QString Field;
    enum class TKind { Text, YesNo, Date, BlogType } Kind = TKind::Text;
};

// The rows of a record list as the store gave them (RawRole, Raw); what the list shows is
// made from them (DisplayRole, Text): "是"/"否" for flags, the account kind's name, the
// date in the list's format. The first column holds the record's key. Optional tick marks per
// row, kept only until the next load.
class TRecordListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    TRecordListModel(std::vector<TColumn> columns, bool checkable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const std::vector<TColumn>& Columns() const { return m_columns; }
    void Clear();
    void Append(std::vector<QStringList>&& rows);
    static constexpr int RawRole = Qt::UserRole + 16;

    QString Key(int row) const { return m_rows[static_cast<size_t>(row)].value(0); }
    // The value as stored: -1/0 for flags, the number of an account kind.
    QString Raw(int row, int column) const {
        return m_rows[static_cast<size_t>(row)].value(column);
    }
    // The value as the list shows it.
    QString Text(int row, int column) const;
    bool Flag(int row, int column) const { return Raw(row, column).toInt() != 0; }
    bool IsChecked(int row) const { return m_checks[static_cast<size_t>(row)] != 0; }
    void SetChecked(int row, bool checked);
    void RemoveRow(int row);
    void SetAllChecked(bool checked);
    QStringList CheckedKeys() const;

  private:
    std::vector<TColumn> m_columns;
    bool m_checkable;
    std::vector<QStringList> m_rows;
    std::vector<char> m_checks;
};

// A report-style list: grid lines, whole-row selection, no editing in place. Load fills it
// from a statement on the shared connection, handling window events between batches of rows;
// a load started meanwhile (a report handler, a user command) supersedes the running one.
class TRecordList : public QTableView {
    Q_OBJECT
  public:
    TRecordList(const QString& name, std::vector<TColumn> columns, bool checkable, bool multiSelect,
                QWidget* parent = nullptr);

    TRecordListModel* Model() const { return m_model; }
    // Where the rows come from: a gateway's list, given the columns it is to read.
    using TRowSource =
        std::function<void(const QStringList& columns, const TRowReader::RowHandler& handler)>;
    // Raises StoreError; the rows added so far stay.
    void Load(const TRowSource& source, bool sortByKey, TWindow& window);
    // Takes one row out of the list without reloading it.
    void RemoveRow(int row);
    void Clear();
    // The current row, -1 when none is selected.
    int SelectedRow() const;
    // The selected rows in list order.
    QList<int> SelectedRows() const;

  private:
    TRecordListModel* m_model;
    quint64 m_generation = 0;
};
