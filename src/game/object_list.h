// The lists that hold every moving or animated thing on the play field. One container, a
// doubly linked list whose elements carry their own links and a built-in cursor; the game
// works on the current element and never keeps pointers to elements.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

struct Ball {
    std::int32_t x, y, dx, dy, sprite, angle, speed, bounceCount, held, heldOffset,
        bouncesSincePaddle;
};

struct Bullet {
    std::int32_t x, y, previousX, previousY;
};

struct Blast {
    std::int32_t x, y, frame;
};

struct CellEntry {
    std::int32_t active, column, row;
};

struct BrickAnim {
    // kind: 1 explosion, 2 hit flash; x and y hold the cell's pixel position for explosions and
    // its column and row for flashes.
    std::int32_t kind, sprite, x, y, framesLeft, frameDelay, delayCounter;
};

struct Capsule {
    std::int32_t kind, sprite, x, y, dx, dy, fallCounter;
};

struct Spark {
    std::int32_t x, y, dx, dy, gravity, gravityCounter, colour, age, colourCounter;
};

template <typename T> class ObjectList {
  public:
    struct Element : T {
        Element* next;
        Element* prev;
    };

    Element* current = nullptr;
    Element* head = nullptr;
    Element* tail = nullptr;

    int add() {
        // The payload is left as it is: whoever adds an element sets every field it reads.
        auto* e = static_cast<Element*>(std::malloc(sizeof(Element)));
        if (e == nullptr) {
            std::fputs("pelloid: out of memory\n", stderr);
            std::exit(1);
        }
        e->next = nullptr;
        e->prev = tail;
        if (tail != nullptr) {
            tail->next = e;
        } else {
            head = e;
        }
        tail = e;
        current = e;
        return 1;
    }

    int removeCurrent() {
        Element* e = current;
        if (e == nullptr) {
            return 0;
        }
        if (e->prev != nullptr) {
            e->prev->next = e->next;
        }
        if (e->next != nullptr) {
            e->next->prev = e->prev;
        }
        current = e->next != nullptr ? e->next : e->prev;
        if (e == head) {
            head = e->next;
        }
        if (e == tail) {
            tail = e->prev;
        }
        std::free(e);
        return 1;
    }

    int first() {
        current = head;
        return head != nullptr ? 1 : 0;
    }

    int next() {
        if (current == nullptr) {
            return 0;
        }
        current = current->next;
        if (current != nullptr) {
            return 1;
        }
        current = head;
        return 0;
    }

    int clear() {
        while (removeCurrent() == 1) {
        }
        return 1;
    }

    // Ours, for the headless runner and the tests: the number of elements.
    int size() const {
        int n = 0;
        for (const Element* e = head; e != nullptr; e = e->next) {
            ++n;
        }
        return n;
    }
};

extern ObjectList<Ball> ballList;
extern ObjectList<Ball> splitList;
extern ObjectList<Bullet> bulletList;
extern ObjectList<Blast> blastList;
extern ObjectList<CellEntry> explosionQueue;
extern ObjectList<CellEntry> spreadList;
extern ObjectList<BrickAnim> brickAnimList;
extern ObjectList<Capsule> capsuleList;
extern ObjectList<Spark> sparkList;
