#pragma once
// A debugger view's columns, each in one place: its caption and the text of its cells. The
// view's grid takes its column count and its caption row from them, and draws the rows below
// the captions from the view (a GridSource), so that a cell cannot stand outside the grid's
// columns nor a caption apart from its cells.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/Grid.h"

namespace ui {

// When a column's texts are taken from the model: once, as the view is bound (what does not
// change while the program runs), or anew at every refresh.
enum class ETaken : std::uint8_t { kBound, kRefreshed };

template <class Model>
struct SColumn {
    const char* caption;
    ETaken taken;
    std::string (*text)(const Model& model, std::size_t item);
};

// Writes the captions into row 0 of a grid made with the columns' count: of any view's
// columns, each with its caption (these, or a listing's own).
template <class Columns>
void WriteCaptions(Grid& grid, const Columns& columns) {
    int c = 0;
    for (const auto& column : columns) grid.SetCell(c++, 0, column.caption);
}

// One row per item of the model below the caption row. The texts are kept as they were last
// taken, so that the rows show what the view was bound to (or last refreshed to) after the
// model has changed its list: a later compile empties the model, and the grid keeps its rows
// until the next program is shown. A refresh takes the refreshed columns of the items that the
// model has now, that the view was bound with and that the grid shows.
template <class Model>
class ColumnSource : public GridSource {
public:
    ColumnSource(std::span<const SColumn<Model>> columns, const Model& model, std::size_t items)
        : columns_(columns), items_(items), cells_(items * columns.size()) {
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].taken == ETaken::kRefreshed) refreshed_.push_back(c);
        for (std::size_t i = 0; i < items_; ++i)
            for (std::size_t c = 0; c < columns_.size(); ++c) cells_[i * columns_.size() + c] = columns_[c].text(model, i);
    }

    int ColCount() const override { return static_cast<int>(columns_.size()); }

    std::string Text(int col, int row) const override {
        if (col < 0 || static_cast<std::size_t>(col) >= columns_.size() || row < 1 ||
            static_cast<std::size_t>(row) > items_)
            return std::string();
        return cells_[static_cast<std::size_t>(row - 1) * columns_.size() + static_cast<std::size_t>(col)];
    }

    // The grid is told of each text that changed.
    void Refresh(const Model& model, std::size_t items, Grid& grid) {
        std::size_t n = items < items_ ? items : items_;
        const auto rows = static_cast<std::size_t>(grid.RowCount() > 1 ? grid.RowCount() - 1 : 0);
        if (rows < n) n = rows;
        for (std::size_t i = 0; i < n; ++i)
            for (const std::size_t c : refreshed_) {
                std::string text = columns_[c].text(model, i);
                std::string& cell = cells_[i * columns_.size() + c];
                if (text == cell) continue;
                cell = std::move(text);
                grid.SourceCellChanged(static_cast<int>(c), static_cast<int>(i) + 1);
            }
    }

private:
    std::span<const SColumn<Model>> columns_;
    std::size_t items_;
    std::vector<std::string> cells_;  // item by item, column by column
    std::vector<std::size_t> refreshed_;
};

// A model's view bound to a grid: the grid, and the view it draws its rows from (one row an
// item below the captions), made from the model as the grid is bound. A refresh follows the
// model while the grid still shows that view.
template <class View>
class BoundView {
public:
    template <class Model>
    void Show(Grid* grid, const Model& model, std::size_t items) {
        grid_ = grid;
        if (!grid) return;
        view_ = std::make_shared<View>(model);
        grid->SetSource(view_, 1);
        const int rows = static_cast<int>(items) + 1;
        grid->SetRowCount(rows);
        if (rows > 1) grid->SetFixedRows(1);
    }
    template <class Model>
    void Refresh(const Model& model, std::size_t items) {
        if (grid_ && view_ && grid_->Source() == view_.get()) view_->Refresh(model, items, *grid_);
    }
    bool Bound() const { return grid_ != nullptr; }

private:
    Grid* grid_ = nullptr;
    std::shared_ptr<View> view_;
};

}  // namespace ui
