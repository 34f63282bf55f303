/*
 * Supplies the engine's maths, delay-length search, linked lists and a growable buffer. The
 * functions keep no state between calls and take no lock. Sine and cosine reduce the angle and
 * then sum a fixed power series, the prime search takes its last divisor from SNDI_cheapsqrt, and
 * ReallocBuf draws on the sound heap, which must be set up before a buffer can grow.
 */
#include "audio/engine/core/snd_util.h"

#include <cstring>

#include "audio/engine/core/snd_heap.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Only lowers values above two pi, one turn at a time; negative angles pass through unchanged.
float Reduce(float x) {
    while (x > kTwoPi) {
        x -= kTwoPi;
    }
    return x;
}

}  // namespace

// Sums x - x^3/3! + x^5/5! and so on up to x^13; power gains a factor x^2 each round, so each
// coefficient meets its own odd power.
float SNDI_sin(float x) {
    x = Reduce(x);
    const float x2 = x * x;
    float term = x;
    float sum = x;
    constexpr float kCoefficients[] = {-0.16666667f, 0.00833333f, -0.0001984127f, 2.7557319e-06f, -2.5052108e-08f,
                                       1.6059e-10f};
    float power = x;
    for (const float c : kCoefficients) {
        power *= x2;
        term = c * power;
        sum += term;
    }
    return sum;
}

float SNDI_cos(float x) {
    x = Reduce(x);
    const float x2 = x * x;
    float sum = 1.0f;
    constexpr float kCoefficients[] = {-0.5f, 0.041666668f, -0.0013888889f, 2.4801588e-05f, -2.755732e-07f,
                                       2.0876758e-09f};
    float power = 1.0f;
    for (const float c : kCoefficients) {
        power *= x2;
        sum += c * power;
    }
    return sum;
}

// Binomial series for sqrt(1 + x) up to x^7, each term made from the one before by a ratio. It
// suits x between -1 and 1, where the series converges: for 0.5 the sums go 1.25, 1.21875,
// 1.2265625.
float SNDI_rootof1plusx(float x) {
    constexpr float kRatios[] = {-0.25f, -0.5f, -0.625f, -0.7f, -0.75f, -0.7857f};
    float term = 0.5f * x;
    float sum = 1.0f + term;
    for (const float r : kRatios) {
        term = term * r * x;
        sum += term;
    }
    return sum;
}

int SNDI_cheapsqrt(int a) {
    if (a < 0) {
        return -1;
    }
    int k = 0;
    // 9 gives 2 and 12 gives 3: the result is the whole part of the square root or one less.
    while (static_cast<long long>(k + 1) * (k + 2) <= a) {
        ++k;
    }
    return k;
}

int SNDI_findprime(int rate, int ms) {
    int n = static_cast<int>(static_cast<long long>(rate) * ms / 1000);
    if (n < 3) {
        n = 3;
    }
    for (;;) {
        // The + 1 makes up for a result one below the root: for 9 the divisors go up to 3, which
        // finds the factor.
        const int last = SNDI_cheapsqrt(n) + 1;
        bool divided = false;
        for (int d = 2; d <= last && !divided; ++d) {
            divided = n % d == 0;
        }
        if (!divided) {
            return n;
        }
        ++n;
    }
}

// ms / 16 drops its remainder, so the length can fall short: 100 ms at 48000 becomes 6 ms, 288,
// then the prime 293, and gives 4688 rather than 4800.
int SNDI_findmult16(int rate, int ms) {
    return 16 * SNDI_findprime(rate, ms / 16);
}

int SNDI_ftoiround(float x) {
    return static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f);
}

int SNDI_ftoifast(float x) {
    return SNDI_ftoiround(x);
}

void SNDLINKI_init(SNDLINKLIST* list) {
    list->head = nullptr;
    list->tail = nullptr;
    list->count = 0;
}

void SNDLINKI_push(SNDLINKLIST* list, SNDLINKNODE* node) {
    node->previous = nullptr;
    node->next = list->head;
    if (list->head != nullptr) {
        list->head->previous = node;
    } else {
        list->tail = node;
    }
    list->head = node;
    ++list->count;
}

void SNDLINKI_pushtail(SNDLINKLIST* list, SNDLINKNODE* node) {
    node->next = nullptr;
    node->previous = list->tail;
    if (list->tail != nullptr) {
        list->tail->next = node;
    } else {
        list->head = node;
    }
    list->tail = node;
    ++list->count;
}

SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* list) {
    SNDLINKNODE* const node = list->head;
    if (node == nullptr) {
        return nullptr;
    }
    list->head = node->next;
    if (list->head != nullptr) {
        list->head->previous = nullptr;
    } else {
        list->tail = nullptr;
    }
    --list->count;
    return node;
}

// The node's links are only read here, so both neighbours can still be found after head and tail
// have moved.
void SNDLINKI_remove(SNDLINKLIST* list, SNDLINKNODE* node) {
    if (list->head == node) {
        list->head = node->next;
    }
    if (list->tail == node) {
        list->tail = node->previous;
    }
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    }
    --list->count;
}

void CListDStack::Push(CListDNode* node) {
    node->next = head;
    node->previous = nullptr;
    if (head != nullptr) {
        head->previous = node;
    }
    head = node;
}

namespace Snd::Util {

void MemCpy(void* dst, const void* src, unsigned long n) {
    if (n == 0 || dst == src) {
        return;
    }
    std::memmove(dst, src, n);
}

bool ReallocBuf(void** buf, int* capacity, int needed, int elementSize) {
    if (*capacity >= needed) {
        return true;
    }
    // An empty buffer starts at the size needed, since doubling 0 would get nowhere; a capacity of
    // 8 asked to hold 20 becomes 32.
    int grown = *capacity == 0 ? needed : *capacity;
    while (grown < needed) {
        grown *= 2;
    }
    // The old buffer is freed only after the copy, so both must fit in the heap at once. Growth
    // moves the buffer, and pointers into the old one go stale.
    void* const block = SNDMEMI_allocz(grown * elementSize);
    if (block == nullptr) {
        return false;
    }
    if (*buf != nullptr) {
        MemCpy(block, *buf, static_cast<unsigned long>(*capacity) * static_cast<unsigned long>(elementSize));
        SNDMEMI_free(*buf);
    }
    *buf = block;
    *capacity = grown;
    return true;
}

}  // namespace Snd::Util
