#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// The cells of a list view that reuses them (tables and collections): the cells in view by index
// path, the selected paths, and the queues of cells that left the view, by reuse identifier.
// The owning view decides what is in view; this keeps the books. Main thread only.
template <typename Cell>
class CellPool {
public:
    using Factory = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;

    // Cells in view. The owner places them; a cell leaves through retire.
    std::map<IndexPath, std::shared_ptr<Cell>> visible;
    // Kept for rows out of view too, so that a cell coming into view shows its state.
    std::set<IndexPath> selected;

    void registerFactory(const std::string& identifier, Factory factory) { factories_[identifier] = std::move(factory); }

    // A queued cell, prepared for reuse, or nothing.
    std::shared_ptr<Cell> dequeueQueued(const std::string& identifier)
    {
        auto found = queues_.find(identifier);
        if (found == queues_.end() || found->second.empty())
            return nullptr;
        auto cell = std::move(found->second.back());
        found->second.pop_back();
        cell->prepareForReuse();
        handedOut_.push_back(cell);
        return cell;
    }

    // A queued cell, else a new one from the registered factory; nothing when neither exists.
    std::shared_ptr<Cell> dequeue(const std::string& identifier)
    {
        if (auto cell = dequeueQueued(identifier))
            return cell;
        auto factory = factories_.find(identifier);
        if (factory == factories_.end() || !factory->second)
            return nullptr;
        return factory->second(identifier);
    }

    // Takes the cell off its owner, clears its highlight and queues it under its identifier (once).
    // The caller has already dropped it from visible, or drops it next.
    void retire(const std::shared_ptr<Cell>& cell, const View* owner)
    {
        if (!cell)
            return;
        if (cell->superview().get() == owner)
            cell->removeFromSuperview();
        cell->setHighlighted(false);
        if (cell->reuseIdentifier()) {
            auto& queue = queues_[*cell->reuseIdentifier()];
            if (std::find(queue.begin(), queue.end(), cell) == queue.end())
                queue.push_back(cell);
        }
    }

    // Shows cell at path. A cell that the owner's source built anew, rather than dequeued,
    // stands for one queued under its identifier, which is let go: a source that never dequeues
    // does not keep every cell it ever made. A queued cell shown again leaves its queue.
    void place(const IndexPath& path, std::shared_ptr<Cell> cell)
    {
        if (cell && !takeHandedOut(cell) && cell->reuseIdentifier()) {
            auto found = queues_.find(*cell->reuseIdentifier());
            if (found != queues_.end() && !found->second.empty()) {
                auto& queue = found->second;
                auto same = std::find(queue.begin(), queue.end(), cell);
                queue.erase(same != queue.end() ? same : queue.begin());
            }
        }
        visible[path] = std::move(cell);
    }

    // Hands every visible cell whose path fails keep to leave (which retires it), then forgets it.
    template <typename Keep, typename Leave>
    void dropVisibleUnless(Keep keep, Leave leave)
    {
        std::vector<IndexPath> leaving;
        for (const auto& [path, cell] : visible) {
            if (!keep(path))
                leaving.push_back(path);
        }
        for (const auto& path : leaving) {
            leave(visible[path]);
            visible.erase(path);
        }
    }

    std::shared_ptr<Cell> visibleCell(const IndexPath& path) const
    {
        auto found = visible.find(path);
        return found == visible.end() ? nullptr : found->second;
    }

    std::optional<IndexPath> pathOf(const Cell& cell) const
    {
        for (const auto& [path, shown] : visible) {
            if (shown.get() == &cell)
                return path;
        }
        return std::nullopt;
    }

    // In path order.
    std::vector<IndexPath> visiblePaths() const
    {
        std::vector<IndexPath> paths;
        for (const auto& [path, cell] : visible)
            paths.push_back(path);
        return paths;
    }

    std::vector<std::shared_ptr<Cell>> visibleCells() const
    {
        std::vector<std::shared_ptr<Cell>> cells;
        for (const auto& [path, cell] : visible)
            cells.push_back(cell);
        return cells;
    }

    void deselect(const IndexPath& path)
    {
        selected.erase(path);
        if (auto cell = visibleCell(path))
            cell->setSelected(false);
    }

    // A person's tap on path. With multiple selection a tap on a selected path deselects it;
    // without, every other path loses its selection. Each path that loses it goes to
    // deselected, in path order; true when path is selected afterwards.
    bool selectFromTap(const IndexPath& path, bool multiple, const std::function<void(const IndexPath&)>& deselected)
    {
        if (multiple && selected.count(path)) {
            deselect(path);
            deselected(path);
            return false;
        }
        if (!multiple) {
            const auto previous = selected;
            for (const auto& old : previous) {
                if (old == path)
                    continue;
                deselect(old);
                deselected(old);
            }
        }
        selected.insert(path);
        if (auto cell = visibleCell(path))
            cell->setSelected(true);
        return true;
    }

private:
    // Whether cell was dequeued and not placed since; forgets it, and cells that have gone.
    bool takeHandedOut(const std::shared_ptr<Cell>& cell)
    {
        bool found = false;
        std::erase_if(handedOut_, [&](const std::weak_ptr<Cell>& each) {
            const auto held = each.lock();
            if (held == cell)
                found = true;
            return !held || held == cell;
        });
        // Dequeued and kept by the source rather than shown: no reason to remember many.
        constexpr std::size_t kRemembered = 64;
        if (handedOut_.size() > kRemembered)
            handedOut_.erase(handedOut_.begin(), handedOut_.end() - kRemembered);
        return found;
    }

    std::map<std::string, std::vector<std::shared_ptr<Cell>>> queues_;
    // Dequeued cells not yet placed, weakly.
    std::vector<std::weak_ptr<Cell>> handedOut_;
    std::map<std::string, Factory> factories_;
};

} // namespace ui
