// The forms in which a plug-in author builds the SDK's classes, for every class the debugger calls:
// behind a QObject (which moc needs first) and before it, held as a member of a plain holder built as
// DkWhole, held by std::make_shared, and built in place. The test compile_author_forms compiles this
// file as a plug-in would be compiled, warnings as errors, at each optimisation level; the count of
// forms is read back from korvaneFormsCovered.

#include "plugin/sdk/subscribed.h"
#include "plugin/sdk/tests/probes.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

namespace dk::forms {
namespace {

using test::Hook;

template <typename P>
struct QtFirst : QObject, P {
    QtFirst() : P(Hook{}) {}
};

template <typename P>
struct SdkFirst : P, QObject {
    SdkFirst() : P(Hook{}) {}
};

template <typename P>
struct Holder {
    P member{Hook{}};
};

// Each form builds and ends an object of P.
struct BehindQObject {
    template <typename P>
    static void build()
    {
        delete new QtFirst<P>;
    }
};
struct BeforeQObject {
    template <typename P>
    static void build()
    {
        delete new SdkFirst<P>;
    }
};
struct WholeHolder {
    template <typename P>
    static void build()
    {
        DkWhole<Holder<P>> onTheStack;
        delete new DkWhole<Holder<P>>;
    }
};
struct MadeShared {
    template <typename P>
    static void build()
    {
        auto shared = std::make_shared<P>(Hook{});
    }
};
struct InPlace {
    template <typename P>
    static void build()
    {
        alignas(P) unsigned char place[sizeof(P)];
        P* object = new (place) P(Hook{});
        object->~P();
    }
};

using Forms = std::tuple<BehindQObject, BeforeQObject, WholeHolder, MadeShared, InPlace>;
using Bases = std::tuple<test::NotifyProbe, test::LogProbe, test::StopProbe, test::BreakpointProbe,
                         test::UserBreakpointProbe, test::UleBreakpointProbe, test::TaskProbe, test::CategoryProbe,
                         test::ResolverProbe>;

template <typename Form, std::size_t... B>
void everyBase(std::index_sequence<B...>)
{
    (Form::template build<std::tuple_element_t<B, Bases>>(), ...);
}

template <std::size_t... F>
void everyForm(std::index_sequence<F...>)
{
    (everyBase<std::tuple_element_t<F, Forms>>(std::make_index_sequence<std::tuple_size_v<Bases>>{}), ...);
}

} // namespace

// Compiled, never called: every form of every class is built and ended as its author would.
void buildEveryForm() { everyForm(std::make_index_sequence<std::tuple_size_v<Forms>>{}); }

} // namespace dk::forms

extern "C" {
extern const int korvaneFormsCovered;
const int korvaneFormsCovered =
    static_cast<int>(std::tuple_size_v<dk::forms::Forms> * std::tuple_size_v<dk::forms::Bases>);
}
