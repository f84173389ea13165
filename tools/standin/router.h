#pragma once

#include "standin/call.h"

#include <functional>
#include <map>

namespace standin {

using Endpoint = std::function<Reply(const Call&)>;

/// The table of endpoints. A later endpoint replaces an earlier one of the same method and path.
class Router {
public:
    /// Adds endpoints below one path, all with the same demand on the caller.
    class Scope {
    public:
        void get(const QString& path, Endpoint endpoint) const { _add("GET", path, std::move(endpoint)); }
        void post(const QString& path, Endpoint endpoint) const { _add("POST", path, std::move(endpoint)); }

        template <class Family, class Member>
        void get(const QString& path, Family* family, Member member) const {
            get(path, std::bind_front(member, family));
        }
        template <class Family, class Member>
        void post(const QString& path, Family* family, Member member) const {
            post(path, std::bind_front(member, family));
        }

    private:
        friend class Router;
        Scope(Router& router, QString prefix, bool needsSession)
            : _router(router), _prefix(std::move(prefix)), _needsSession(needsSession) {}

        void _add(const QString& method, const QString& path, Endpoint endpoint) const;

        Router& _router;
        QString _prefix;
        bool _needsSession;
    };

    /// The enterprise API, for signed-in callers.
    [[nodiscard]] Scope api() { return {*this, kApplicationPath, true}; }
    /// The enterprise API, for anybody.
    [[nodiscard]] Scope openApi() { return {*this, kApplicationPath, false}; }
    /// Paths outside the enterprise API, for anybody. One that ends in "/*" takes everything below it.
    [[nodiscard]] Scope root() { return {*this, {}, false}; }

    /// 404 for an unknown path, 405 for a known one with another method.
    [[nodiscard]] Reply answer(const Call& call) const;

private:
    using Methods = std::map<QString, Endpoint>;

    [[nodiscard]] const Methods* _find(const QString& path) const;

    std::map<QString, Methods> _paths;
};

} // namespace standin
