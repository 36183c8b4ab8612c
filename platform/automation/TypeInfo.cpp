/*
 * Carries out one late-bound call on an object. InvokeObject first lets ResolveMember choose the
 * member and the kind of access, then has PrepareArguments check and convert the arguments in the
 * caller's own vector, and only then calls the object's Invoke and converts what it returned. The
 * kind chosen by ResolveMember can differ from the one requested, so the later steps go by the
 * resolved kind. Failures come back as false with a TAutomationError that gathers code, text and
 * member on the way up.
 */
#include "platform/automation/TypeInfo.h"

#include <exception>

namespace zorvik::platform::automation {
namespace {

// Returns false so that callers can write "return Fail(...)". Only Code and Description are set;
// Member and Source are left to the caller.
bool Fail(TAutomationError& error, std::int32_t code, const std::string& text) {
  error.Code = code;
  error.Description = text;
  return false;
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// "'Energy' (put)", "'Data'".
std::string MemberText(const TMemberInfo& m, TInvokeKind kind) {
  return Quoted(m.Name) + (kind == TInvokeKind::Put ? " (put)" : "");
}

// The parameters a member takes: "2 (spID, chan)", "1 to 2 (FileName,
// FileType)"; a put's value last.
std::string TakesText(const TMemberInfo& m, TInvokeKind kind) {
  // One past the last parameter that must be given, not a count of the required ones: an optional
  // parameter before a required one has to be passed too. With A required and B optional, a call
  // yields "1 to 2 (A, B)" and a put "3 (A, B, the value)".
  std::size_t required = 0;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < m.Params.size(); ++i) {
    if (!m.Params[i].Optional || kind == TInvokeKind::Put) required = i + 1;
    names.push_back(m.Params[i].Name);
  }
  std::size_t total = m.Params.size();
  if (kind == TInvokeKind::Put) {
    names.push_back("the value");
    required = ++total;
  }
  std::string text = std::to_string(required);
  if (required != total) text += " to " + std::to_string(total);
  if (!names.empty()) {
    text += " (";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    text += ")";
  }
  return text;
}

// A conversion of argument Index (0-based) that failed: its documented text,
// then which argument, the type it takes and what came.
bool ArgumentFailed(TAutomationError& error, const TMemberInfo& m, TInvokeKind kind,
                    std::size_t index, TVarType expected, const TVariant& given) {
  error.Member = m.Name;
  error.Argument = static_cast<int>(index + 1);
  error.Expected = VarTypeName(expected);
  // Appends to the text that the failed conversion left in Description, so this must run after
  // ChangeType with the same error object.
  error.Description += " Argument " + std::to_string(index + 1) + " of " + MemberText(m, kind) +
                       " takes " + error.Expected + ", not " + DescribeValue(given) + ".";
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

// Names must match exactly; for an unknown one, kind keeps its former value.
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

// The pointers refer into Members and hold only while that container is unchanged. Several entries
// may share a name, such as a separate getter and putter, and ResolveMember picks among them by
// kind.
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
  // A name takes precedence; the DISPID counts only when the name is empty.
  const auto found = name.empty() ? info.FindByDispId(dispId) : info.FindByName(name);
  error.Member = name.empty() ? std::to_string(dispId) : name;
  if (found.empty())
    return name.empty() ? Fail(error, kErrMemberNotFound,
                               "Member not found. No member has the DISPID " +
                                   std::to_string(dispId) + ".")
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
        // A get without arguments may also run a method. With arguments it may not, and ends in
        // the "call it" message below.
        resolved = {m, TInvokeKind::Get};
      } else if (argCount == 0 &&
                 (m = pick([](TMemberKind k) { return k == TMemberKind::Method; }))) {
        resolved = {m, TInvokeKind::Call};
      }
      break;
    case TInvokeKind::Call:
      if ((m = pick([](TMemberKind k) { return k == TMemberKind::Method; }))) {
        // A call on a property reads it, whatever the number of arguments; PrepareArguments checks
        // the count afterwards.
        resolved = {m, TInvokeKind::Call};
      } else if ((m = pick(CanGet))) {
        resolved = {m, TInvokeKind::Get};
      }
      break;
    case TInvokeKind::Put:
      if ((m = pick(CanPut))) resolved = {m, TInvokeKind::Put};
      break;
  }
  if (!m) {
    const std::string who = Quoted(found.front()->Name);
    const bool gets = pick(CanGet) != nullptr, puts = pick(CanPut) != nullptr;
    if (kind == TInvokeKind::Put)
      return Fail(error, kErrMemberNotFound,
                  "Member not found. " + who +
                      (gets ? " is read only." : " is a method, not a property."));
    if (puts && !gets)
      return Fail(error, kErrMemberNotFound, "Member not found. " + who + " is write only.");
    return Fail(error, kErrMemberNotFound,
                "Member not found. " + who + " is a method that takes arguments; call it.");
  }
  // From here on errors carry the declared name instead of the caller's spelling or the DISPID.
  error.Member = m->Name;
  return true;
}

bool PrepareArguments(const TResolvedMember& resolved, std::vector<TVariant>& args,
                      TAutomationError& error) {
  const TMemberInfo& m = *resolved.Member;
  const std::size_t declared = m.Params.size();
  // As in TakesText, the position of the last required parameter: if only the third of three is
  // required, three arguments are needed.
  std::size_t required = 0;
  for (std::size_t i = 0; i < declared; ++i)
    if (!m.Params[i].Optional) required = i + 1;
  // Index parameters first for a put, then the value.
  const bool countOk = resolved.Kind == TInvokeKind::Put
                           ? args.size() == declared + 1
                           : args.size() >= required && args.size() <= declared;
  if (!countOk) {
    error.Member = m.Name;
    return Fail(error, kErrBadParamCount,
                "Invalid number of parameters. " + MemberText(m, resolved.Kind) + " takes " +
                    TakesText(m, resolved.Kind) + ", " + std::to_string(args.size()) +
                    " given.");
  }
  // Fills in the omitted trailing arguments, so that args[i] exists for every declared parameter
  // in the loop below. A put already has its exact count.
  for (std::size_t i = args.size(); i < declared && resolved.Kind != TInvokeKind::Put; ++i)
    args.push_back(m.Params[i].Default);
  for (std::size_t i = 0; i < declared; ++i) {
    const TParamInfo& p = m.Params[i];
    if (p.Dir == TParamDir::Out) {
      // Whatever the caller passed for an out parameter is dropped unconverted, so it cannot cause
      // a type error.
      args[i] = TVariant();
      continue;
    }
    // An explicit Empty stays Empty; Default replaces only arguments missing at the end.
    if (p.Optional && args[i].IsEmpty()) continue;  // omitted
    // Converted into a separate variable so that the error text can still describe the value that
    // came. Arguments before a failing one remain converted.
    TVariant converted;
    if (!ChangeType(args[i], p.Type, converted, error))
      return ArgumentFailed(error, m, resolved.Kind, i, p.Type, args[i]);
    args[i] = std::move(converted);
  }
  // The value sits behind the index parameters: with two of them it is reported as argument 3. A
  // ValueType of Empty leaves it unconverted.
  if (resolved.Kind == TInvokeKind::Put && m.ValueType != TVarType::Empty) {
    TVariant converted;
    if (!ChangeType(args.back(), m.ValueType, converted, error))
      return ArgumentFailed(error, m, resolved.Kind, args.size() - 1, m.ValueType, args.back());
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
  // PrepareArguments dereferences resolved.Member, so it may run only after ResolveMember
  // succeeded.
  if (!ResolveMember(object.Interface(), name, dispId, kind, args.size(), resolved, error) ||
      !PrepareArguments(resolved, args, error)) {
    error.Source = source;
    if (error.Code == kErrUnknownName)
      error.Description += " " + Quoted(name) + " is no member of " + source + ".";
    return false;
  }
  // Set before the call, so the caller learns the member even if Invoke throws; untouched when
  // resolving or preparing fails.
  if (member) *member = resolved.Member;
  try {
    result = object.Invoke(*resolved.Member, resolved.Kind, args);
    // A put has no result to convert, and members declared Empty or Variant pass theirs on as it
    // is. If the conversion fails, the member has already run and its effects remain.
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
    // The whole error is replaced first, then Member and Expected are set; the other order would
    // lose them. The thrown code is kept here, while other exceptions become kErrUnexpected.
    error = {e.Code(), source, e.what()};
    error.Member = resolved.Member->Name;
    error.Expected = e.Expected();
  } catch (const std::exception& e) {
    error = {kErrUnexpected, source, e.what()};
    error.Member = resolved.Member->Name;
  } catch (...) {
    error = {kErrUnexpected, source, "Catastrophic failure."};
    error.Member = resolved.Member->Name;
  }
  return false;
}

}  // namespace zorvik::platform::automation
