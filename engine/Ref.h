// Reference counting for engine objects.
//
// Every node, texture and other shared engine object derives from Ref. An
// object starts with one reference owned by whoever created it. The usual
// two-phase construction is:
//
//   static Foo* create() {
//       auto* f = new Foo();
//       if (f->init()) { f->autorelease(); return f; }
//       delete f;                        // never handed out
//       return nullptr;
//   }
//
// autorelease() hands that first reference to the pool, which drops it at the
// end of the current frame; a parent that adds the object as a child retains
// it, so a created object survives exactly as long as something holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    // Drops one reference and deletes the object when none is left.
    void release();
    // Hands one reference to the current pool (dropped at the end of the frame).
    Ref* autorelease();
    uint32_t referenceCount() const { return refCount_; }

private:
    uint32_t refCount_ = 1;
};

// The pool of references handed over with autorelease(); drained by the
// director after every frame (and by tests whenever they like).
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases every pooled reference; objects pooled while draining are
    // released too.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Holds one reference to an engine object; the RAII way to keep a Ref alive.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

private:
    T* p_ = nullptr;
};

}  // namespace lv
