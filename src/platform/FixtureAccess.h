#pragma once
// The common part of the test-access views: a view holds its owner, and each
// of its fields is a reference into the owner's private state, named once
// where it is declared. Test and benchmark fixtures use a view to arrange a
// state in one step; the owner befriends its view.

namespace mv {

template <class Owner>
struct FixtureAccess {
    Owner& owner;
};

// The view `Access` onto `o`.
template <class Access, class Owner>
Access FixtureView(Owner& o)
{
    return Access{{o}};
}

} // namespace mv
