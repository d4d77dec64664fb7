#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The nodes of a dictionary map come from large blocks instead of one heap
// allocation each: a pair holds a few hundred thousand of them, and the
// allocator's own bookkeeping and rounding of every small allocation cost a
// sixth of the map's memory and much of its loading time. A freed node goes
// to a free list of its size and is used again; the blocks go when the last
// allocator that shares the pool goes. Nodes of a size the pool does not keep
// (none in a map, which allocates one node at a time) come from the heap.
class CWordNodePool {
public:
    CWordNodePool() = default;
    CWordNodePool(const CWordNodePool&) = delete;
    CWordNodePool& operator=(const CWordNodePool&) = delete;

    void* Allocate(size_t nBytes) {
        const size_t nSlot = SlotOf(nBytes);
        if (nSlot >= kSlots) return ::operator new(nBytes);
        if (FreeNode* pFree = m_free[nSlot]) {
            m_free[nSlot] = pFree->pNext;
            return pFree;
        }
        const size_t nSize = (nSlot + 1) * kGrain;
        if (m_blocks.empty() || m_nUsed + nSize > kBlockBytes) {
            // Not cleared: a block's pages are touched only as nodes fill it.
            m_blocks.emplace_back(new std::byte[kBlockBytes]);
            m_nUsed = 0;
        }
        void* p = m_blocks.back().get() + m_nUsed;
        m_nUsed += nSize;
        return p;
    }

    void Deallocate(void* p, size_t nBytes) noexcept {
        const size_t nSlot = SlotOf(nBytes);
        if (nSlot >= kSlots) {
            ::operator delete(p);
            return;
        }
        FreeNode* pFree = static_cast<FreeNode*>(p);
        pFree->pNext = m_free[nSlot];
        m_free[nSlot] = pFree;
    }

private:
    struct FreeNode {
        FreeNode* pNext;
    };
    static constexpr size_t kGrain = alignof(std::max_align_t);
    static constexpr size_t kSlots = 16;  // nodes of up to 16 grains
    static constexpr size_t kBlockBytes = 256 * 1024;
    static size_t SlotOf(size_t nBytes) { return nBytes == 0 ? 0 : (nBytes - 1) / kGrain; }

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    size_t m_nUsed = 0;
    FreeNode* m_free[kSlots] = {};
};

// The allocator of a WordMap: each map default-constructed or copied gets a
// pool of its own; a map moved or swapped takes its pool with it.
template <class T>
class CWordNodeAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    CWordNodeAllocator() : m_pPool(std::make_shared<CWordNodePool>()) {}
    // A copy shares the pool. There is no move of its own: a map that was
    // moved from keeps a pool and can be filled again.
    CWordNodeAllocator(const CWordNodeAllocator&) noexcept = default;
    CWordNodeAllocator& operator=(const CWordNodeAllocator&) noexcept = default;
    template <class U>
    CWordNodeAllocator(const CWordNodeAllocator<U>& other) noexcept : m_pPool(other.m_pPool) {}

    T* allocate(size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(m_pPool->Allocate(sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        m_pPool->Deallocate(p, sizeof(T));
    }
    CWordNodeAllocator select_on_container_copy_construction() const { return CWordNodeAllocator(); }

    template <class U>
    bool operator==(const CWordNodeAllocator<U>& other) const noexcept {
        return m_pPool == other.m_pPool;
    }

private:
    template <class U>
    friend class CWordNodeAllocator;
    std::shared_ptr<CWordNodePool> m_pPool;
};

// The in-memory dictionary of one language pair: a line of the source file
// mapped to the line with the same number in the target file, both in code
// page 1251. std::string compares through char_traits<char>, which orders
// bytes as unsigned values, and a prefix sorts before the longer key: the
// row order of the dictionary window and of its nearest-match search.
using WordMap = std::map<std::string, std::string, std::less<std::string>,
                         CWordNodeAllocator<std::pair<const std::string, std::string>>>;
