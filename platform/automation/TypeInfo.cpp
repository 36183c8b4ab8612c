#include "platform/automation/TypeInfo.h"

#include <exception>

namespace zorvik::platform::automation {
namespace {

bool Fail(TAutomationError& error, std::int32_t code, const char* text) {
  error.Code = code;
  error.Description = text;
  return false;
}

bool CanGet(TMemberKind k) { return k == TMemberKind::Get || k == TMemberKind::GetPut; }
bool CanPut(TMemberKind k) { return k == TMemberKind::Put || k == TMemberKind::GetPut; }

}  // namespace

const char* InvokeKindName(TInvokeKind kind) {
  switch (kind) {
    case TInvokeKind::Get:
      return "get";
    case TInvokeKind::Put:
      return "put";
    default:
      return "call";
  }
}

bool InvokeKindFromName(const std::string& name, TInvokeKind& kind) {
  if (name == "get")
    kind = TInvokeKind::Get;
  else if (name == "put")
    kind = TInvokeKind::Put;
  else if (name == "call")
    kind = TInvokeKind::Call;
  else
    return false;
  return true;
}

std::vector<const TMemberInfo*> TInterfaceInfo::FindByName(const std::string& name) const {
  std::vector<const TMemberInfo*> found;
  for (const auto& m : Members)
    if (SameName(m.Name, name)) found.push_back(&m);
  return found;
}

std::vector<const TMemberInfo*> TInterfaceInfo::FindByDispId(std::int32_t dispId) const {
  std::vector<const TMemberInfo*> found;
  for (const auto& m : Members)
    if (m.DispId == dispId) found.push_back(&m);
  return found;
}

bool ResolveMember(const TInterfaceInfo& info, const std::string& name, std::int32_t dispId,
                   TInvokeKind kind, std::size_t argCount, TResolvedMember& resolved,
                   TAutomationError& error) {
  const auto found = name.empty() ? info.FindByDispId(dispId) : info.FindByName(name);
  if (found.empty())
    return name.empty() ? Fail(error, kErrMemberNotFound, "Member not found.")
                        : Fail(error, kErrUnknownName, "Unknown name.");
  auto pick = [&](auto pred) -> const TMemberInfo* {
    for (const TMemberInfo* m : found)
      if (pred(m->Kind)) return m;
    return nullptr;
  };
  const TMemberInfo* m = nullptr;
  switch (kind) {
    case TInvokeKind::Get:
      if ((m = pick(CanGet))) {
        resolved = {m, TInvokeKind::Get};
      } else if (argCount == 0 &&
                 (m = pick([](TMemberKind k) { return k == TMemberKind::Method; }))) {
        resolved = {m, TInvokeKind::Call};
      }
      break;
    case TInvokeKind::Call:
      if ((m = pick([](TMemberKind k) { return k == TMemberKind::Method; }))) {
        resolved = {m, TInvokeKind::Call};
      } else if ((m = pick(CanGet))) {
        resolved = {m, TInvokeKind::Get};
      }
      break;
    case TInvokeKind::Put:
      if ((m = pick(CanPut))) resolved = {m, TInvokeKind::Put};
      break;
  }
  if (!m) return Fail(error, kErrMemberNotFound, "Member not found.");
  return true;
}

bool PrepareArguments(const TResolvedMember& resolved, std::vector<TVariant>& args,
                      TAutomationError& error) {
  const TMemberInfo& m = *resolved.Member;
  const std::size_t declared = m.Params.size();
  std::size_t required = 0;
  for (std::size_t i = 0; i < declared; ++i)
    if (!m.Params[i].Optional) required = i + 1;
  if (resolved.Kind == TInvokeKind::Put) {
    // Index parameters, then the value.
    if (args.size() != declared + 1)
      return Fail(error, kErrBadParamCount, "Invalid number of parameters.");
  } else if (args.size() < required || args.size() > declared) {
    return Fail(error, kErrBadParamCount, "Invalid number of parameters.");
  }
  for (std::size_t i = args.size(); i < declared && resolved.Kind != TInvokeKind::Put; ++i)
    args.push_back(m.Params[i].Default);
  for (std::size_t i = 0; i < declared; ++i) {
    const TParamInfo& p = m.Params[i];
    if (p.Dir == TParamDir::Out) {
      args[i] = TVariant();
      continue;
    }
    if (p.Optional && args[i].IsEmpty()) continue;  // omitted
    TVariant converted;
    if (!ChangeType(args[i], p.Type, converted, error)) return false;
    args[i] = std::move(converted);
  }
  if (resolved.Kind == TInvokeKind::Put && m.ValueType != TVarType::Empty) {
    TVariant converted;
    if (!ChangeType(args.back(), m.ValueType, converted, error)) return false;
    args.back() = std::move(converted);
  }
  return true;
}

bool HasOutParams(const TMemberInfo& member) {
  for (const auto& p : member.Params)
    if (p.Dir != TParamDir::In) return true;
  return false;
}

bool InvokeObject(TDispatchObject& object, const std::string& source, const std::string& name,
                  std::int32_t dispId, TInvokeKind kind, std::vector<TVariant>& args,
                  TVariant& result, TAutomationError& error, const TMemberInfo** member) {
  TResolvedMember resolved;
  if (!ResolveMember(object.Interface(), name, dispId, kind, args.size(), resolved, error) ||
      !PrepareArguments(resolved, args, error)) {
    error.Source = source;
    return false;
  }
  if (member) *member = resolved.Member;
  try {
    result = object.Invoke(*resolved.Member, resolved.Kind, args);
    if (resolved.Kind != TInvokeKind::Put && resolved.Member->ValueType != TVarType::Empty &&
        resolved.Member->ValueType != TVarType::Variant) {
      TVariant converted;
      if (ChangeType(result, resolved.Member->ValueType, converted, error))
        result = converted;
      else {
        error.Source = source;
        return false;
      }
    }
    return true;
  } catch (const EOleError& e) {
    error = {e.Code(), source, e.what()};
  } catch (const std::exception& e) {
    error = {kErrUnexpected, source, e.what()};
  } catch (...) {
    error = {kErrUnexpected, source, "Catastrophic failure."};
  }
  return false;
}

}  // namespace zorvik::platform::automation
