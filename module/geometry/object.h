// The Python Geometry object: one path record plus a borrow counter that
// guards the record against re-entrant use (a conversion calling back into
// Python code that touches the same object).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/path/geometry.h"
#include "module/bind/error.h"
#include "module/bind/python.h"

namespace vardel::py {

struct GeometryObject {
    PyObject ob_base;
    Geometry record;
    std::atomic<int64_t> borrow;  // 0 free, n > 0 readers, -1 one writer
};

// The class object, created on first use and kept for the life of the process.
PyTypeObject* geometry_type();
bool is_geometry(PyObject* obj);

inline bool try_read_borrow(GeometryObject* o) noexcept {
    int64_t cur = o->borrow.load();
    while (cur != -1) {
        if (o->borrow.compare_exchange_weak(cur, cur + 1)) return true;
    }
    return false;
}
inline bool try_write_borrow(GeometryObject* o) noexcept {
    int64_t expected = 0;
    return o->borrow.compare_exchange_strong(expected, -1);
}

// Held for the duration of an operation; released on every exit.
class ReadBorrow {
public:
    explicit ReadBorrow(GeometryObject* o) : o_(o) {
        if (!try_read_borrow(o)) raise_runtime_error("Already mutably borrowed");
    }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;
    ~ReadBorrow() { o_->borrow.fetch_sub(1); }
    const Geometry& record() const noexcept { return o_->record; }

private:
    GeometryObject* o_;
};

enum class OnConflict { runtime_error, internal_error };

class WriteBorrow {
public:
    explicit WriteBorrow(GeometryObject* o, OnConflict on = OnConflict::runtime_error) : o_(o) {
        if (!try_write_borrow(o)) {
            if (on == OnConflict::internal_error) raise_internal_error("Already borrowed");
            raise_runtime_error("Already borrowed");
        }
    }
    WriteBorrow(WriteBorrow&& other) noexcept : o_(other.o_) { other.o_ = nullptr; }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;
    ~WriteBorrow() {
        if (o_) o_->borrow.store(0);
    }
    Geometry& record() const noexcept { return o_->record; }
    // The record with its pending rows committed.
    Geometry& synced() const {
        o_->record.sync_to_data();
        return o_->record;
    }

private:
    GeometryObject* o_;
};

inline GeometryObject* geometry_object(PyObject* obj) { return reinterpret_cast<GeometryObject*>(obj); }

}  // namespace vardel::py
