// The object lists' cursor protocol: passes, removal during a pass, tail removal and clear.
#include "game/object_list.h"

#include <gtest/gtest.h>
#include <string>

namespace game_test {
namespace {

// A list of cell entries named by their column: 'A', 'B', ...
struct Named {
    ObjectList<CellEntry> list;

    explicit Named(const std::string& names) {
        for (char c : names) {
            list.add();
            // add() links the new entry at the tail and points current at it, so the name is
            // written to the element just added.
            list.current->column = c;
        }
    }
    ~Named() { list.clear(); }

    std::string names() const {
        std::string out;
        for (auto* e = list.head; e != nullptr; e = e->next) {
            out += static_cast<char>(e->column);
        }
        return out;
    }

    // One pass of the game's loop that removes every element it visits; returns them.
    std::string removingPass() {
        std::string removed;
        // first() returns 1 with current on the head, or 0 on an empty list.
        if (list.first() == 1) {
            do {
                removed += static_cast<char>(list.current->column);
                // removeCurrent makes the successor current and next() then steps past it, so this
                // pass removes every second element: ABCD loses A and C.
                list.removeCurrent();
            } while (list.next() == 1);
        }
        return removed;
    }
};

TEST(ObjectList, EmptyListHasNoCursor) {
    ObjectList<CellEntry> list;
    // On an empty list, first, next and removeCurrent all return 0 and current stays null.
    EXPECT_EQ(list.first(), 0);
    EXPECT_EQ(list.current, nullptr);
    EXPECT_EQ(list.next(), 0);
    EXPECT_EQ(list.removeCurrent(), 0);
}

TEST(ObjectList, AddLinksAtTheTailAndMovesTheCursor) {
    Named one("A");
    EXPECT_EQ(one.list.head, one.list.tail);
    EXPECT_EQ(one.list.current, one.list.head);
    Named three("ABC");
    EXPECT_EQ(three.list.current, three.list.tail);
    EXPECT_EQ(three.list.tail->column, 'C');
    EXPECT_EQ(three.list.head->prev, nullptr);
    EXPECT_EQ(three.list.tail->next, nullptr);
}

TEST(ObjectList, FullPassEndsOnTheHead) {
    Named list("ABCD");
    std::string seen;
    if (list.list.first() == 1) {
        // When next() finds no successor it returns 0 and puts current back on the head.
        do {
            seen += static_cast<char>(list.list.current->column);
        } while (list.list.next() == 1);
    }
    EXPECT_EQ(seen, "ABCD");
    EXPECT_EQ(list.list.current, list.list.head);
}

TEST(ObjectList, RemovalSkipsTheFollowingElement) {
    Named list("ABCD");
    EXPECT_EQ(list.removingPass(), "AC");
    EXPECT_EQ(list.names(), "BD");
    // B goes, D becomes current, next() finds no successor and ends the pass.
    EXPECT_EQ(list.removingPass(), "B");
    EXPECT_EQ(list.names(), "D");
    // D is the only element. Removing it leaves no predecessor or successor, so current, head and
    // tail all become null.
    EXPECT_EQ(list.removingPass(), "D");
    EXPECT_EQ(list.names(), "");
    EXPECT_EQ(list.list.current, nullptr);
    EXPECT_EQ(list.list.head, nullptr);
    EXPECT_EQ(list.list.tail, nullptr);
}

TEST(ObjectList, RemovingTheTailEndsThePassOnTheHead) {
    Named list("ABC");
    std::string seen;
    ASSERT_EQ(list.list.first(), 1);
    do {
        seen += static_cast<char>(list.list.current->column);
        if (list.list.current->column == 'C') {
            // Removing the tail makes its predecessor current. B has no successor, so next() ends
            // the pass and the cursor returns to the head.
            list.list.removeCurrent();
            EXPECT_EQ(list.list.current->column, 'B'); // the predecessor
        }
    } while (list.list.next() == 1);
    EXPECT_EQ(seen, "ABC");
    EXPECT_EQ(list.list.current, list.list.head);
    EXPECT_EQ(list.list.tail->column, 'B');
    EXPECT_EQ(list.names(), "AB");
}

TEST(ObjectList, ClearEmptiesFromAnyCursor) {
    // The cursor rests on A, B, C or D in turn; each time clear returns 1 and empties the list.
    for (int start = 0; start < 4; ++start) {
        Named list("ABCD");
        list.list.first();
        for (int i = 0; i < start; ++i) {
            list.list.next();
        }
        EXPECT_EQ(list.list.clear(), 1);
        EXPECT_EQ(list.list.head, nullptr);
        EXPECT_EQ(list.list.tail, nullptr);
        EXPECT_EQ(list.list.current, nullptr);
    }
}

} // namespace
} // namespace game_test
