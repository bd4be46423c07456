#include "server/RankIndex.hpp"

#include <stdexcept>

namespace zeroin::server {

bool RanksBefore(const RankKey& a, const RankKey& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (a.reachedAt != b.reachedAt) {
        return a.reachedAt < b.reachedAt;
    }
    return a.playerId < b.playerId;
}

RankIndex::RankIndex() = default;

void RankIndex::Clear() {
    nodes.clear();
    freeList.clear();
    root = Nil;
    count = 0;
}

std::uint32_t RankIndex::NextPriority() {
    // xorshift64*: cheap, and the treap only needs priorities that are independent of the keys.
    seed ^= seed >> 12;
    seed ^= seed << 25;
    seed ^= seed >> 27;
    return static_cast<std::uint32_t>((seed * 0x2545F4914F6CDD1Dull) >> 32);
}

RankIndex::Index RankIndex::Allocate(const RankKey& key) {
    Node node;
    node.key = key;
    node.priority = NextPriority();
    if (!freeList.empty()) {
        const Index t = freeList.back();
        freeList.pop_back();
        nodes[static_cast<std::size_t>(t)] = node;
        return t;
    }
    if (nodes.size() >= static_cast<std::size_t>(INT32_MAX)) {
        throw std::length_error("rank index is full");
    }
    nodes.push_back(node);
    return static_cast<Index>(nodes.size() - 1);
}

void RankIndex::Update(Index t) {
    Node& n = nodes[static_cast<std::size_t>(t)];
    n.size = 1 + SizeOf(n.left) + SizeOf(n.right);
}

void RankIndex::Split(Index t, const RankKey& key, Index& left, Index& right) {
    if (t == Nil) {
        left = right = Nil;
        return;
    }
    Node& n = nodes[static_cast<std::size_t>(t)];
    if (RanksBefore(n.key, key)) {
        Index l = Nil;
        Index r = Nil;
        Split(n.right, key, l, r);
        nodes[static_cast<std::size_t>(t)].right = l;
        Update(t);
        left = t;
        right = r;
    } else {
        Index l = Nil;
        Index r = Nil;
        Split(n.left, key, l, r);
        nodes[static_cast<std::size_t>(t)].left = r;
        Update(t);
        left = l;
        right = t;
    }
}

RankIndex::Index RankIndex::Merge(Index left, Index right) {
    if (left == Nil) {
        return right;
    }
    if (right == Nil) {
        return left;
    }
    Node& l = nodes[static_cast<std::size_t>(left)];
    Node& r = nodes[static_cast<std::size_t>(right)];
    if (l.priority > r.priority) {
        const Index merged = Merge(l.right, right);
        nodes[static_cast<std::size_t>(left)].right = merged;
        Update(left);
        return left;
    }
    const Index merged = Merge(left, r.left);
    nodes[static_cast<std::size_t>(right)].left = merged;
    Update(right);
    return right;
}

bool RankIndex::Contains(const RankKey& key) const {
    Index t = root;
    while (t != Nil) {
        const Node& n = nodes[static_cast<std::size_t>(t)];
        if (n.key == key) {
            return true;
        }
        t = RanksBefore(key, n.key) ? n.left : n.right;
    }
    return false;
}

bool RankIndex::Insert(const RankKey& key) {
    if (Contains(key)) {
        return false;
    }
    Index l = Nil;
    Index r = Nil;
    Split(root, key, l, r);
    root = Merge(Merge(l, Allocate(key)), r);
    ++count;
    return true;
}

bool RankIndex::Erase(const RankKey& key) {
    // Walk down once to check presence, then again removing the node and shrinking the counts on the way.
    if (!Contains(key)) {
        return false;
    }
    Index* link = &root;
    while (true) {
        Node& n = nodes[static_cast<std::size_t>(*link)];
        if (n.key == key) {
            const Index gone = *link;
            *link = Merge(n.left, n.right);
            freeList.push_back(gone);
            break;
        }
        --n.size;
        link = RanksBefore(key, n.key) ? &n.left : &n.right;
    }
    --count;
    return true;
}

std::size_t RankIndex::CountBefore(const RankKey& key) const {
    std::size_t before = 0;
    Index t = root;
    while (t != Nil) {
        const Node& n = nodes[static_cast<std::size_t>(t)];
        if (RanksBefore(n.key, key)) {
            before += SizeOf(n.left) + 1;
            t = n.right;
        } else {
            t = n.left;
        }
    }
    return before;
}

std::optional<RankKey> RankIndex::Select(std::size_t k) const {
    Index t = root;
    while (t != Nil) {
        const Node& n = nodes[static_cast<std::size_t>(t)];
        const std::size_t leftSize = SizeOf(n.left);
        if (k < leftSize) {
            t = n.left;
        } else if (k == leftSize) {
            return n.key;
        } else {
            k -= leftSize + 1;
            t = n.right;
        }
    }
    return std::nullopt;
}

std::vector<RankKey> RankIndex::Top(std::size_t n) const {
    std::vector<RankKey> out;
    out.reserve(n < count ? n : count);
    std::vector<Index> stack;
    Index t = root;
    while ((t != Nil || !stack.empty()) && out.size() < n) {
        while (t != Nil) {
            stack.push_back(t);
            t = nodes[static_cast<std::size_t>(t)].left;
        }
        t = stack.back();
        stack.pop_back();
        out.push_back(nodes[static_cast<std::size_t>(t)].key);
        t = nodes[static_cast<std::size_t>(t)].right;
    }
    return out;
}

} // namespace zeroin::server
