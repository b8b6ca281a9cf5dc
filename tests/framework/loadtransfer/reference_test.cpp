// The reference numbers new bindings get: a field bound by the
// load-transfer command takes the smallest free number of the bind table,
// or none when every number is taken.
#include <gtest/gtest.h>

#include "framework/input/field_fixture.h"
#include "framework/input/numein.h"
#include "framework/loadtransfer/loadbind.h"
#include "incl/loadbind.h"
#include "incl/loadcomm.h"
#include "platform/qwin/headless_events.h"
#include "support/files.h"

namespace {

class ReferenceTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        loadbind_area.reset();
        loadcomm.reset();
        FieldHooks hooks;
        hooks.free_references = [](int32_t& n, int32_t& p) { Numfre(n, p); };
        set_field_hooks(hooks);
    }
    void TearDown() override {
        loadbind_area.reset();
        FieldTest::TearDown();
    }
    // A table of one support, one load case and n reactions with these
    // references.
    static void table(std::vector<int32_t> refs) {
        loadbind_area.reset();
        loadbind_area.supports = 1;
        loadbind_area.load_cases = 1;
        loadbind_area.reactions = static_cast<int32_t>(refs.size());
        loadbind_area.record.assign(refs.size(), BindRecord{});
        for (std::size_t e = 0; e < refs.size(); ++e) loadbind_area.record[e].reference = refs[e];
        loadbind_area.allocated = true;
    }
    // A number field that the load-transfer command binds while it is
    // open (the event the command posts for a positive or negative load).
    int32_t bound_field(int32_t kind) {
        shell_.load_script("text 5\nkey Enter");
        HeadlessEvents* events = &install_headless_events(shell_);
        auto posted = std::make_shared<bool>(false);
        posted_events().set_source([events, posted, kind] {
            if (*posted) return events->step();
            *posted = true;
            posted_events().post(13, 0, kind, kind == event_kind_load_negative ? 120 : 121);
            return true;
        });
        int32_t end = -1;
        float r = 0.0f;
        const int32_t col = 20, row = 7, len = 5, flag = 2;
        Numein(col, row, len, "F6.2", 2.0f, 0.0f, end, flag, r, -1.0f, 9.0f);
        return loadmenu.reference;
    }
    std::size_t refusals() const {
        std::size_t n = 0;
        for (const ShellEvent& e : shell_.events())
            n += e.type == ShellEvent::Type::box && e.text.find("vergeben") != std::string::npos;
        return n;
    }
};

// A field the command binds gets the smallest free number of its sign; when
// every number of that sign is taken it stays unbound and the user is told,
// never a number another binding has.
TEST_F(ReferenceTest, ABoundFieldGetsAFreeNumberOrNone) {
    table({1, 0, -1});
    EXPECT_EQ(bound_field(event_kind_load_positive), 2);
    EXPECT_EQ(cells(7, 20, 4), " V2 ");
    fresh();
    set_field_hooks({{}, {}, [](int32_t& n, int32_t& p) { Numfre(n, p); }});
    EXPECT_EQ(bound_field(event_kind_load_negative), -2);
    EXPECT_EQ(refusals(), 0u);

    fresh();
    set_field_hooks({{}, {}, [](int32_t& n, int32_t& p) { Numfre(n, p); }});
    table({1, 2});
    EXPECT_EQ(bound_field(event_kind_load_positive), 0);
    EXPECT_EQ(refusals(), 1u);
    EXPECT_EQ(cells(7, 20, 6), "  2.00");
}

}  // namespace
