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

// Rows read for a record list and not yet in it: the cells' UTF-8 text back to back.
class TRecordRows {
  public:
    explicit TRecordRows(size_t columns) : m_columns(columns) {}
    void Add(const TRowReader::Values& values);
    size_t Count() const { return m_cells.size() / m_columns; }

  private:
    friend class TRecordListModel;
    // A cell's place in the text; a NULL has no size.
    struct TCell {
        qsizetype Offset = 0;
        qsizetype Size = -1;
    };
    size_t m_columns;
    QByteArray m_text;
    std::vector<TCell> m_cells;
};

// The rows of a record list as the store gave them (RawRole, Raw); what the list shows is
// made from them (DisplayRole, Text): "是"/"否" for flags, the account kind's name, the
// date in the list's format. The first column holds the record's key. Optional tick marks per
// row, kept only until the next load. The rows stay in the store's UTF-8, back to back: a long
// list costs no allocation per cell, and only the rows shown are made text.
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
    void Append(TRecordRows&& rows);
    // Puts the rows in the order of their keys compared as text (10 before 9), equal keys in
    // their present order; ticks, the selection and the current row go with their rows.
    void SortByKey();
    static constexpr int RawRole = Qt::UserRole + 16;

    QString Key(int row) const { return Raw(row, 0); }
    // The value as stored: -1/0 for flags, the number of an account kind; a NULL is a null text.
    QString Raw(int row, int column) const { return TRowReader::Text(Bytes(row, column)); }
    // The value as the list shows it.
    QString Text(int row, int column) const;
    bool Flag(int row, int column) const { return Raw(row, column).toInt() != 0; }
    bool IsChecked(int row) const { return m_checks[static_cast<size_t>(row)] != 0; }
    void SetChecked(int row, bool checked);
    void RemoveRow(int row);
    void SetAllChecked(bool checked);
    QStringList CheckedKeys() const;

  private:
    QByteArrayView Bytes(int row, int column) const;

    std::vector<TColumn> m_columns;
    bool m_checkable;
    TRecordRows m_rows;
    std::vector<char> m_checks;
};

// A report-style list: grid lines, whole-row selection, no editing in place. Load fills it
// from a statement on the shared connection, handling window events between batches of rows;
// a load started meanwhile (a report handler, a user command) supersedes the running one. The
// first rows are on screen at once; a list sorted by key shows its first batch sorted and then
// every row in order once all are read. Window thread only.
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
