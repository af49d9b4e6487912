// The evaluator: walks the parsed tree with the language's scoping rules.
//
// Scopes: a block, a loop body and a function body each open a scope. A name is looked up in
// the scopes of the running function (innermost first), then among the fields of the struct
// whose member function runs, then among the globals; an unknown name reads as undefined. An
// assignment to a name that none of them holds declares a global at top level and a local of
// the innermost scope elsewhere.
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/script/script_error.h"
#include "host/script/script_runtime.h"

using mxs::Node;
using mxs::NodeKind;
using mxs::Program;

namespace {

struct Scope {
    // Variables are kept in the order they were declared and searched linearly; the same name is
    // never added twice to one scope.
    std::vector<std::pair<Name*, Value*>> vars;
    // Marks the scope a function call opens; name lookups do not go further out than this scope.
    bool functionBoundary = false;
    Value* self = nullptr;  // the struct instance of a running member function
};

// One interpreter state is shared by every evaluation and reached through S().
struct State {
    std::vector<Scope> scopes;
    int depth = 0;      // running evaluations (Execute, CallFromNative)
    int callDepth = 0;  // nested script function calls
    long long steps = 0;
    // Each node evaluated counts as one step, and a top-level evaluation that passes this limit is
    // stopped.
    long long stepLimit = 10'000'000;
};
State& S() {
    // A function-local static, built on first use.
    static State state;
    return state;
}

// A stack this deep of script calls is a runaway recursion.
constexpr int kMaxCallDepth = 100;

// The value of a return expression travelling up to its function.
struct ReturnSignal {
    Value* value;
};

// A try expression rethrows errors marked not catchable, so scripts cannot hide the step limit or
// a stack overflow.
[[noreturn]] void Uncatchable(SourcePos at, const std::wstring& what) {
    ScriptError e(ScriptError::Runtime, what, at.line, at.column);
    e.catchable = false;
    throw e;
}

// Opens a scope for its lifetime.
struct ScopeGuard {
    explicit ScopeGuard(bool boundary = false, Value* self = nullptr) {
        Scope s;
        s.functionBoundary = boundary;
        s.self = self;
        S().scopes.push_back(std::move(s));
        // Stores the stack size with its own scope in it, so the destructor also drops any deeper
        // scopes still left when an exception unwinds.
        size = S().scopes.size();
    }
    ~ScopeGuard() { S().scopes.resize(size - 1); }
    std::size_t size;
};

// Counts a running evaluation; the outermost starts the step count afresh.
struct DepthGuard {
    DepthGuard() {
        // Only the outermost evaluation resets the count, so evaluations nested inside it, such as
        // native callbacks, add to the same budget.
        if (S().depth++ == 0) S().steps = 0;
    }
    ~DepthGuard() { --S().depth; }
};

class Evaluator {
  public:
    explicit Evaluator(std::shared_ptr<Program> p) : program(std::move(p)) {}

    Value* Eval(const Node* n) {
        // Steps are counted before dispatch, so every node, including literals, uses up the
        // budget.
        if (++S().steps > S().stepLimit) {
            Uncatchable(n->pos, L"Script stopped: more than " + std::to_wstring(S().stepLimit) +
                                    L" steps (a runaway loop?)");
        }
        switch (n->kind) {
            case NodeKind::Int:
                return Integer::intern(static_cast<int>(n->ival));
            case NodeKind::Float:
                return NewValue<Float>(n->fval);
            case NodeKind::String:
                return NewValue<String>(n->text);
            case NodeKind::NameLit:
                // A name literal evaluates to the interned Name itself.
                return n->name;
            case NodeKind::Undefined:
                return undefined;
            case NodeKind::True:
                return true_value;
            case NodeKind::False:
                return false_value;
            case NodeKind::Ok:
                return ok;
            case NodeKind::Ident:
                return Lookup(n->name);
            case NodeKind::ArrayLit: {
                Array* a = NewValue<Array>();
                for (const auto& k : n->kids) a->items.push_back(Eval(k.get()));
                return a;
            }
            case NodeKind::Block: {
                // A block opens its own scope and gives the value of its last expression; an empty
                // block gives undefined.
                ScopeGuard scope;
                Value* last = undefined;
                for (const auto& k : n->kids) last = Eval(k.get());
                return last;
            }
            case NodeKind::Prop:
                return Eval(n->kids[0].get())->GetProp(n->name, n->pos);
            case NodeKind::Index: {
                Value* obj = Eval(n->kids[0].get());
                return obj->GetIndex(Eval(n->kids[1].get()), n->pos);
            }
            case NodeKind::Call:
                return EvalCall(n);
            case NodeKind::Assign:
                return EvalAssign(n);
            case NodeKind::Binary:
                return EvalBinary(n);
            case NodeKind::Negate: {
                Value* v = Eval(n->kids[0].get());
                if (v->is_kind(TAG_INTEGER)) {
                    // The value is widened to 64 bits so the negation itself cannot overflow, then
                    // narrowed back to int.
                    return Integer::intern(static_cast<int>(
                        -static_cast<std::int64_t>(static_cast<Integer*>(v)->value)));
                }
                if (v->is_kind(TAG_FLOAT)) return NewValue<Float>(-static_cast<Float*>(v)->value);
                ThrowRuntimeError(n->pos, L"No \"-\" function for " + v->ToString());
            }
            case NodeKind::Not:
                // Operands of not, and, or and if must be booleans; no other value counts as true
                // or false.
                return bool_result(!ToBool(Eval(n->kids[0].get()), n->pos));
            case NodeKind::And:
                // The right operand is evaluated only when the left does not already decide the
                // result.
                if (!ToBool(Eval(n->kids[0].get()), n->pos)) return false_value;
                return bool_result(ToBool(Eval(n->kids[1].get()), n->kids[1]->pos));
            case NodeKind::Or:
                if (ToBool(Eval(n->kids[0].get()), n->pos)) return true_value;
                return bool_result(ToBool(Eval(n->kids[1].get()), n->kids[1]->pos));
            case NodeKind::As:
                return EvalAs(n);
            case NodeKind::If: {
                if (ToBool(Eval(n->kids[0].get()), n->kids[0]->pos)) return Eval(n->kids[1].get());
                // A false condition with no else part gives undefined.
                return n->kids.size() > 2 ? Eval(n->kids[2].get()) : undefined;
            }
            case NodeKind::ForTo:
                return EvalForTo(n);
            case NodeKind::ForIn:
                return EvalForIn(n);
            case NodeKind::While: {
                while (ToBool(Eval(n->kids[0].get()), n->kids[0]->pos)) Eval(n->kids[1].get());
                return undefined;
            }
            case NodeKind::Try: {
                // Records the scope stack and call depth on entry so the handler runs with both as
                // they were when the try began.
                std::size_t scopes = S().scopes.size();
                int calls = S().callDepth;
                try {
                    return Eval(n->kids[0].get());
                } catch (const ScriptError& e) {
                    // ReturnSignal is not a ScriptError, so a return inside a try passes through
                    // it to the function.
                    if (!e.catchable) throw;
                    S().scopes.resize(scopes);
                    S().callDepth = calls;
                    return Eval(n->kids[1].get());
                }
            }
            case NodeKind::Local:
            case NodeKind::Global:
                return EvalDecl(n);
            case NodeKind::FnDef: {
                // The function keeps a shared reference to the program, so its parse tree stays
                // valid after Execute returns.
                Value* f = NewValue<ScriptFunction>(program, n);
                Define(n->name, f);
                return f;
            }
            case NodeKind::StructDef: {
                Value* d = NewValue<StructDef>(program, n);
                Define(n->name, d);
                return d;
            }
            case NodeKind::Return:
                if (S().callDepth == 0) ThrowRuntimeError(n->pos, L"return outside of a function");
                // Invoke catches this; a bare return gives ok.
                throw ReturnSignal{n->kids.empty() ? ok : Eval(n->kids[0].get())};
        }
        ThrowRuntimeError(n->pos, L"unknown expression");
    }

  private:
    // Searches from the innermost scope outward and stops at the first function boundary, so a
    // caller's locals stay hidden. When the name is not found, slot is null and the boundary scope
    // is still returned so the caller can reach its self; at top level the result is nullptr.
    static Scope* FindLocal(Name* name, Value**& slot) {
        auto& scopes = S().scopes;
        for (std::size_t i = scopes.size(); i-- > 0;) {
            for (auto& [n, v] : scopes[i].vars) {
                if (n == name) {
                    slot = &v;
                    return &scopes[i];
                }
            }
            if (scopes[i].functionBoundary) {
                slot = nullptr;
                return &scopes[i];  // the running function's own scope: where its self is
            }
        }
        slot = nullptr;
        return nullptr;
    }

    static Value* Lookup(Name* name) {
        Value** slot = nullptr;
        Scope* fnScope = FindLocal(name, slot);
        if (slot) return *slot;
        if (fnScope && fnScope->self) {
            auto* s = static_cast<StructValue*>(fnScope->self);
            // this only has a meaning inside a member function and is shadowed by a local of the
            // same name.
            if (name == Name::intern(L"this")) return s;
            int i = s->def->FieldIndex(name);
            if (i >= 0) return s->fields[static_cast<std::size_t>(i)];
        }
        Value* cell = globals->get(name);
        // Follows the chain of thunks to the value they hold; an unknown global reads as
        // undefined.
        while (cell && (cell->is_kind(TAG_GLOBAL_THUNK) || cell->is_kind(TAG_CONST_GLOBAL_THUNK))) {
            cell = static_cast<GlobalThunk*>(cell)->cell;
        }
        return cell ? cell : undefined;
    }

    // Searches in the same order as Lookup. A constant global raises an error, an existing global
    // is updated in place, and an unknown name is given to Define.
    static void AssignName(Name* name, Value* v, SourcePos at) {
        Value** slot = nullptr;
        Scope* fnScope = FindLocal(name, slot);
        if (slot) {
            *slot = v;
            return;
        }
        if (fnScope && fnScope->self) {
            auto* s = static_cast<StructValue*>(fnScope->self);
            int i = s->def->FieldIndex(name);
            if (i >= 0) {
                s->fields[static_cast<std::size_t>(i)] = v;
                return;
            }
        }
        Value* cell = globals->get(name);
        if (cell && cell->is_kind(TAG_CONST_GLOBAL_THUNK)) {
            ThrowRuntimeError(at, L"Cannot assign to the constant \"" + name->text + L"\"");
        }
        if (cell && cell->is_kind(TAG_GLOBAL_THUNK)) {
            static_cast<GlobalThunk*>(cell)->cell = v;
            return;
        }
        Define(name, v);
    }

    // A new variable: a global at top level, else a local of the innermost scope.
    static void Define(Name* name, Value* v) {
        // At top level the scope stack is empty, because Execute swaps out any scopes that were
        // there.
        auto& scopes = S().scopes;
        if (scopes.empty()) {
            Value* cell = globals->get(name);
            // An existing global thunk is reused, so references that other code holds to that cell
            // see the new value.
            if (cell && cell->is_kind(TAG_GLOBAL_THUNK)) {
                static_cast<GlobalThunk*>(cell)->cell = v;
            } else {
                globals->put(name, NewValue<GlobalThunk>(v));
            }
            return;
        }
        // Inside a scope a name already there is overwritten; otherwise it is added to the
        // innermost scope only.
        for (auto& [n, slot] : scopes.back().vars) {
            if (n == name) {
                slot = v;
                return;
            }
        }
        scopes.back().vars.emplace_back(name, v);
    }

    Value* EvalDecl(const Node* n) {
        Value* last = undefined;
        for (const auto& [name, init] : n->decls) {
            // The initializer runs before the name is declared, so in local x = x the right side
            // reads the outer x.
            Value* v = init ? Eval(init.get()) : undefined;
            if (n->kind == NodeKind::Global || S().scopes.empty()) {
                Value* cell = globals->get(name);
                if (cell && cell->is_kind(TAG_CONST_GLOBAL_THUNK)) {
                    ThrowRuntimeError(n->pos,
                                      L"Cannot redeclare the constant \"" + name->text + L"\"");
                }
                // A global declared with no initializer keeps any value it already had; only an
                // initializer overwrites it.
                if (!cell) {
                    globals->put(name, NewValue<GlobalThunk>(v));
                } else if (init) {
                    static_cast<GlobalThunk*>(cell)->cell = v;
                }
            } else {
                auto& vars = S().scopes.back().vars;
                bool found = false;
                for (auto& [vn, slot] : vars) {
                    if (vn == name) {
                        slot = v;
                        found = true;
                    }
                }
                if (!found) vars.emplace_back(name, v);
            }
            last = v;
        }
        // Gives the value of the last declared name.
        return last;
    }

    void EvalArgs(const Node* n, std::vector<Value*>& args,
                  std::vector<std::pair<Name*, Value*>>& keys) {
        // kids[0] is the callee. Positional arguments are evaluated left to right, and all of them
        // before the keyword arguments.
        for (std::size_t i = 1; i < n->kids.size(); ++i) args.push_back(Eval(n->kids[i].get()));
        for (const auto& [k, e] : n->keys) keys.emplace_back(k, Eval(e.get()));
    }

    Value* EvalCall(const Node* n) {
        const Node* callee = n->kids[0].get();
        std::vector<Value*> args;
        std::vector<std::pair<Name*, Value*>> keys;
        // For obj.name(...) the object is evaluated once, before the arguments, and the call goes
        // through CallMethod instead of a property read followed by Apply.
        if (callee->kind == NodeKind::Prop) {
            Value* obj = Eval(callee->kids[0].get());
            EvalArgs(n, args, keys);
            return obj->CallMethod(callee->name, args, keys, callee->pos);
        }
        Value* f = Eval(callee);
        EvalArgs(n, args, keys);
        return f->Apply(args, keys, n->pos);
    }

    Value* EvalAssign(const Node* n) {
        const Node* target = n->kids[0].get();
        const bool compound = n->text != L"=";
        // The operator is the first character of the assignment text, so "+=" gives "+".
        std::wstring op = compound ? n->text.substr(0, 1) : L"";
        switch (target->kind) {
            case NodeKind::Ident: {
                Value* v = Eval(n->kids[1].get());
                // The right side is evaluated before the current value is read.
                if (compound) v = Arithmetic(op, Lookup(target->name), v, n->pos);
                AssignName(target->name, v, target->pos);
                return v;
            }
            case NodeKind::Prop: {
                // The object, then the index, then the right side are each evaluated once, even
                // for a compound assignment.
                Value* obj = Eval(target->kids[0].get());
                Value* v = Eval(n->kids[1].get());
                if (compound)
                    v = Arithmetic(op, obj->GetProp(target->name, target->pos), v, n->pos);
                obj->SetProp(target->name, v, target->pos);
                return v;
            }
            default: {  // Index
                Value* obj = Eval(target->kids[0].get());
                Value* index = Eval(target->kids[1].get());
                Value* v = Eval(n->kids[1].get());
                if (compound) v = Arithmetic(op, obj->GetIndex(index, target->pos), v, n->pos);
                obj->SetIndex(index, v, target->pos);
                return v;
            }
        }
    }

    // Strings can only be joined with +. Two integers are combined in 64 bits and wrapped to 32,
    // so 2147483647 + 1 gives -2147483648, and their division truncates toward zero (-7 / 2 is
    // -3). Any float operand makes the whole operation float.
    static Value* Arithmetic(const std::wstring& op, Value* a, Value* b, SourcePos at) {
        if (a->is_kind(TAG_STRING) && b->is_kind(TAG_STRING) && op == L"+") {
            return NewValue<String>(static_cast<String*>(a)->text + static_cast<String*>(b)->text);
        }
        const bool numbers = (a->is_kind(TAG_INTEGER) || a->is_kind(TAG_FLOAT)) &&
                             (b->is_kind(TAG_INTEGER) || b->is_kind(TAG_FLOAT));
        if (!numbers) {
            ThrowRuntimeError(
                at, L"No \"" + op + L"\" function for " + a->ToString() + L" and " + b->ToString());
        }
        if (a->is_kind(TAG_INTEGER) && b->is_kind(TAG_INTEGER)) {
            std::int64_t x = static_cast<Integer*>(a)->value;
            std::int64_t y = static_cast<Integer*>(b)->value;
            std::int64_t r = 0;
            if (op == L"+")
                r = x + y;
            else if (op == L"-")
                r = x - y;
            else if (op == L"*")
                r = x * y;
            else {
                if (y == 0) ThrowRuntimeError(at, L"Divide by zero");
                r = x / y;
            }
            // Integers are 32 bits and wrap, as the engine's do.
            return Integer::intern(
                static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(r))));
        }
        float x = a->is_kind(TAG_INTEGER) ? static_cast<float>(static_cast<Integer*>(a)->value)
                                          : static_cast<Float*>(a)->value;
        float y = b->is_kind(TAG_INTEGER) ? static_cast<float>(static_cast<Integer*>(b)->value)
                                          : static_cast<Float*>(b)->value;
        float r = 0.0f;
        if (op == L"+")
            r = x + y;
        else if (op == L"-")
            r = x - y;
        else if (op == L"*")
            r = x * y;
        else {
            // A zero divisor is refused before dividing, for floats as well as integers.
            if (y == 0.0f) ThrowRuntimeError(at, L"Divide by zero");
            r = x / y;
        }
        // No NaN or infinity leaves the engine.
        if (!std::isfinite(r)) ThrowRuntimeError(at, L"Arithmetic overflow");
        return NewValue<Float>(r);
    }

    Value* EvalBinary(const Node* n) {
        // Both operands are always evaluated before the operator is looked at.
        Value* a = Eval(n->kids[0].get());
        Value* b = Eval(n->kids[1].get());
        const std::wstring& op = n->text;
        if (op == L"==") return bool_result(a->Equals(b));
        if (op == L"!=") return bool_result(!a->Equals(b));
        if (op == L"+" || op == L"-" || op == L"*" || op == L"/")
            return Arithmetic(op, a, b, n->pos);
        // Ordering: numbers with numbers, strings with strings.
        int cmp = 0;
        if (a->is_kind(TAG_STRING) && b->is_kind(TAG_STRING)) {
            // Strings are ordered by comparing their wide characters' codes in turn.
            cmp = static_cast<String*>(a)->text.compare(static_cast<String*>(b)->text);
        } else if ((a->is_kind(TAG_INTEGER) || a->is_kind(TAG_FLOAT)) &&
                   (b->is_kind(TAG_INTEGER) || b->is_kind(TAG_FLOAT))) {
            if (a->is_kind(TAG_INTEGER) && b->is_kind(TAG_INTEGER)) {
                int x = static_cast<Integer*>(a)->value, y = static_cast<Integer*>(b)->value;
                cmp = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                // A mix of integer and float is compared as floats.
                float x = ToFloat(a, n->pos), y = ToFloat(b, n->pos);
                cmp = x < y ? -1 : (x > y ? 1 : 0);
            }
        } else {
            ThrowRuntimeError(n->pos, L"No \"" + op + L"\" function for " + a->ToString() +
                                          L" and " + b->ToString());
        }
        if (op == L"<") return bool_result(cmp < 0);
        if (op == L">") return bool_result(cmp > 0);
        if (op == L"<=") return bool_result(cmp <= 0);
        return bool_result(cmp >= 0);
    }

    Value* EvalAs(const Node* n) {
        Value* v = Eval(n->kids[0].get());
        const std::wstring& cls = n->text;
        if (cls == L"string") {
            // Every value converts to a string through its ToString.
            return v->is_kind(TAG_STRING) ? v : NewValue<String>(v->ToString());
        }
        if (cls == L"integer") {
            if (v->is_kind(TAG_INTEGER)) return v;
            if (v->is_kind(TAG_FLOAT)) {
                float f = static_cast<Float*>(v)->value;
                // Written as a negated range test so that NaN is refused too; 3.9 becomes 3, -3.9
                // becomes -3, and 3e9 is refused.
                if (!(f > -2147483648.0f && f < 2147483648.0f)) {
                    ThrowRuntimeError(
                        n->pos, L"Unable to convert: " + v->ToString() + L" to type: Integer");
                }
                return Integer::intern(static_cast<int>(f));  // truncated
            }
            // A string that is not a number gives undefined instead of an error.
            if (v->is_kind(TAG_STRING)) return ParseNumber(static_cast<String*>(v)->text, true);
            if (v->is_kind(TAG_BOOLEAN))
                return Integer::intern(static_cast<Boolean*>(v)->value ? 1 : 0);
        } else if (cls == L"float") {
            if (v->is_kind(TAG_FLOAT)) return v;
            if (v->is_kind(TAG_INTEGER))
                return NewValue<Float>(static_cast<float>(static_cast<Integer*>(v)->value));
            if (v->is_kind(TAG_STRING)) return ParseNumber(static_cast<String*>(v)->text, false);
        } else if (cls == L"name") {
            if (v->is_kind(TAG_NAME)) return v;
            if (v->is_kind(TAG_STRING)) return Name::intern(static_cast<String*>(v)->text.c_str());
        } else if (cls == L"booleanclass") {
            if (v->is_kind(TAG_BOOLEAN)) return v;
        }
        ThrowRuntimeError(n->pos, L"Unable to convert: " + v->ToString() + L" to type: " + cls);
    }

    // A string read as a number; undefined when it is not one, as the language gives.
    static Value* ParseNumber(const std::wstring& text, bool integer) {
        try {
            auto program = mxs::Parse(text);
            const Node* root = program->root.get();
            if (root->kids.size() != 1) return undefined;
            const Node* e = root->kids[0].get();
            bool negative = false;
            if (e->kind == NodeKind::Negate) {
                negative = true;
                e = e->kids[0].get();
            }
            if (e->kind == NodeKind::Int) {
                long long v = negative ? -e->ival : e->ival;
                if (integer) return Integer::intern(static_cast<int>(v));
                return NewValue<Float>(static_cast<float>(v));
            }
            if (e->kind == NodeKind::Float) {
                float f = negative ? -e->fval : e->fval;
                if (!integer) return NewValue<Float>(f);
                if (!(f > -2147483648.0f && f < 2147483648.0f)) return undefined;
                return Integer::intern(static_cast<int>(f));
            }
        } catch (const ScriptError&) {
        }
        return undefined;
    }

    Value* EvalForTo(const Node* n) {
        Value* from = Eval(n->kids[0].get());
        Value* to = Eval(n->kids[1].get());
        // From, to and by are each evaluated once, before the first turn; with no by the step is
        // 1.
        Value* by = n->hasBy ? Eval(n->kids[2].get()) : Integer::intern(1);
        const Node* body = n->kids.back().get();
        // When the collect flag is set, the body's values are gathered into an array; otherwise
        // the loop gives ok.
        Array* collected = n->flag ? NewValue<Array>() : nullptr;
        ScopeGuard scope;
        S().scopes.back().vars.emplace_back(n->name, from);
        // The counter always stays vars[0], since names declared in the body are only appended
        // after it.
        auto set = [&](Value* v) { S().scopes.back().vars[0].second = v; };
        auto run = [&] {
            Value* r = Eval(body);
            if (collected) collected->items.push_back(r);
        };
        // The counter runs in 64 bits so it cannot overflow when the end is near the integer
        // limit. Both ends are inclusive: 1 to 10 by 3 gives 1, 4, 7 and 10, and a negative step
        // counts down.
        if (from->is_kind(TAG_INTEGER) && to->is_kind(TAG_INTEGER) && by->is_kind(TAG_INTEGER)) {
            std::int64_t a = static_cast<Integer*>(from)->value;
            std::int64_t b = static_cast<Integer*>(to)->value;
            std::int64_t s = static_cast<Integer*>(by)->value;
            if (s == 0) ThrowRuntimeError(n->pos, L"Loop step of 0");
            for (std::int64_t i = a; s > 0 ? i <= b : i >= b; i += s) {
                set(Integer::intern(static_cast<int>(i)));
                run();
            }
        } else {
            float a = ToFloat(from, n->pos), b = ToFloat(to, n->pos), s = ToFloat(by, n->pos);
            if (s == 0.0f) ThrowRuntimeError(n->pos, L"Loop step of 0");
            for (float i = a; s > 0 ? i <= b : i >= b; i += s) {
                set(NewValue<Float>(i));
                run();
                // A step too small to change the counter would loop for ever.
                if (i + s == i) ThrowRuntimeError(n->pos, L"Loop step too small");
            }
        }
        return collected ? collected : ok;
    }

    Value* EvalForIn(const Node* n) {
        Value* source = Eval(n->kids[0].get());
        const Node* body = n->kids[1].get();
        int count = source->ItemCount();
        // A negative count means the value cannot be iterated over.
        if (count < 0)
            ThrowRuntimeError(n->kids[0]->pos, L"Cannot iterate over " + source->ToString());
        Array* collected = n->flag ? NewValue<Array>() : nullptr;
        ScopeGuard scope;
        // The loop variable starts as undefined and takes items 1 to ItemCount in turn.
        S().scopes.back().vars.emplace_back(n->name, undefined);
        // The count is read at every turn: the body may change the collection.
        for (int i = 1; i <= source->ItemCount(); ++i) {
            S().scopes.back().vars[0].second = source->GetIndex(Integer::intern(i), n->pos);
            Value* r = Eval(body);
            if (collected) collected->items.push_back(r);
        }
        return collected ? collected : ok;
    }

    // The program is held here so that functions and structs defined while evaluating can share
    // it.
    std::shared_ptr<Program> program;
};

}  // namespace

// -------------------------------------------------------------------------------------------

void ThrowRuntimeError(SourcePos at, const std::wstring& what) {
    // Raised as a runtime script error carrying the source line and column.
    throw ScriptError(ScriptError::Runtime, what, at.line, at.column);
}

int ToInt(Value* v, SourcePos at) {
    // Floats are truncated toward zero when they are in range; strings, NaN and every other kind
    // raise a conversion error.
    if (v->is_kind(TAG_INTEGER)) return static_cast<Integer*>(v)->value;
    if (v->is_kind(TAG_FLOAT)) {
        float f = static_cast<Float*>(v)->value;
        if (f > -2147483648.0f && f < 2147483648.0f) return static_cast<int>(f);
    }
    ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: Integer");
}

float ToFloat(Value* v, SourcePos at) {
    if (v->is_kind(TAG_FLOAT)) return static_cast<Float*>(v)->value;
    if (v->is_kind(TAG_INTEGER)) return static_cast<float>(static_cast<Integer*>(v)->value);
    ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: Float");
}

// Only booleans convert; 0, undefined and strings raise an error.
bool ToBool(Value* v, SourcePos at) {
    if (v->is_kind(TAG_BOOLEAN)) return static_cast<Boolean*>(v)->value;
    ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: Boolean");
}

std::wstring ToText(Value* v, SourcePos at) {
    if (v->is_kind(TAG_STRING)) return static_cast<String*>(v)->text;
    ThrowRuntimeError(at, L"Unable to convert: " + v->ToString() + L" to type: String");
}

Value* ScriptRuntime::Execute(std::wstring_view text) {
    // Parsing happens before the depth guard, so a syntax error is thrown before any evaluation is
    // counted.
    RegisterBuiltins();
    auto program = mxs::Parse(text);
    DepthGuard depth;
    // Top level: no scope, so assignments make globals.
    std::vector<Scope> saved;
    // Any scopes of a script already running are set aside, so the new text runs at top level,
    // makes globals and cannot see those locals.
    saved.swap(S().scopes);
    struct Restore {
        std::vector<Scope>& saved;
        // Swaps the scopes back on every exit, including an exception.
        ~Restore() { S().scopes.swap(saved); }
    } restore{saved};
    Evaluator ev(program);
    Value* last = undefined;
    // Gives the value of the last top-level expression, or undefined for empty text.
    for (const auto& k : program->root->kids) last = ev.Eval(k.get());
    return last;
}

namespace {
long long nativeCalls = 0;
}

long long ScriptRuntime::NativeCalls() { return nativeCalls; }

Value* ScriptRuntime::CallFromNative(Value* f, const std::vector<Value*>& args) {
    RegisterBuiltins();
    ++nativeCalls;
    DepthGuard depth;
    // The call takes no keywords and has no source position. The scope stack is left alone, but a
    // script function still opens a boundary, so it does not see the caller's locals.
    return f->Apply(args, {}, SourcePos{});
}

int ScriptRuntime::Depth() { return S().depth; }
void ScriptRuntime::SetStepLimit(long long steps) { S().stepLimit = steps; }
long long ScriptRuntime::StepLimit() { return S().stepLimit; }

void ScriptRuntime::TraceRoots() {
    // Marks the self and every local of every open scope, so values held only by running code are
    // not collected.
    for (Scope& s : S().scopes) {
        gc_mark(s.self);
        for (auto& [n, v] : s.vars) gc_mark(v);
    }
}

Value* ScriptRuntime::EvalDefault(const std::shared_ptr<Program>& p, const Node* n) {
    // Evaluates with the scope stack as it stands; struct field defaults use it.
    return Evaluator(p).Eval(n);
}

Value* ScriptRuntime::Invoke(ScriptFunction* f, const std::vector<Value*>& args,
                             const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) {
    const Node* def = f->def;
    // Positional arguments must match the parameters exactly, and each keyword must be one the
    // function declares.
    if (args.size() != def->params.size()) {
        ThrowRuntimeError(at, L"Wrong number of arguments in call to " + def->text + L"(): got " +
                                  std::to_wstring(args.size()) + L", expected " +
                                  std::to_wstring(def->params.size()));
    }
    for (const auto& [k, v] : keys) {
        bool known = false;
        for (const auto& [pk, e] : def->keys) known = known || pk == k;
        if (!known) {
            ThrowRuntimeError(
                at, L"Unknown keyword argument " + k->text + L": in call to " + def->text + L"()");
        }
    }
    // The check comes before the count goes up: with the limit of 100 the hundredth nested call
    // runs and the one after it fails.
    if (S().callDepth >= kMaxCallDepth) Uncatchable(at, L"Stack overflow: calls nested too deeply");
    struct CallGuard {
        CallGuard() { ++S().callDepth; }
        ~CallGuard() { --S().callDepth; }
    } callGuard;
    // Functions see their own scope and the globals, not their caller's locals.
    ScopeGuard scope(true, f->self);
    auto& vars = S().scopes.back().vars;
    // Parameters are bound first, then keyword parameters in declaration order, so a default can
    // use the parameters and the keywords before it.
    for (std::size_t i = 0; i < args.size(); ++i) vars.emplace_back(def->params[i], args[i]);
    Evaluator ev(f->program);
    for (const auto& [pk, e] : def->keys) {
        Value* v = nullptr;
        for (const auto& [k, given] : keys) {
            // If a keyword is given more than once, the last value wins.
            if (k == pk) v = given;
        }
        // The default is evaluated only when the keyword was not given.
        if (!v) v = ev.Eval(e.get());
        S().scopes.back().vars.emplace_back(pk, v);
    }
    try {
        // The body's own value is returned unless a return expression ends it early.
        return ev.Eval(def->kids[0].get());
    } catch (const ReturnSignal& r) {
        return r.value;
    }
}

Value* ScriptFunction::Apply(const std::vector<Value*>& args,
                             const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) {
    return ScriptRuntime::Invoke(this, args, keys, at);
}

// -------------------------------------------------------------------------------------------
// Structs

int StructDef::FieldIndex(Name* n) const {
    // The field's position in declaration order, or -1 when there is no such field.
    for (std::size_t i = 0; i < def->decls.size(); ++i) {
        if (def->decls[i].first == n) return static_cast<int>(i);
    }
    return -1;
}

const Node* StructDef::MemberFn(Name* n) const {
    for (const auto& k : def->kids) {
        if (k->name == n) return k.get();
    }
    return nullptr;
}

Value* StructDef::Apply(const std::vector<Value*>& args,
                        const std::vector<std::pair<Name*, Value*>>& keys, SourcePos at) {
    // Positional values fill the fields in declaration order. The fields after them take their
    // default, or undefined when there is none, and keyword values replace fields by name
    // afterwards: fields a, b = 5 and c called with (1) give a = 1, b = 5, c = undefined.
    if (args.size() > def->decls.size()) {
        ThrowRuntimeError(at, L"Too many arguments for struct " + def->text);
    }
    auto* s = NewValue<StructValue>(this);
    s->fields.assign(def->decls.size(), undefined);
    for (std::size_t i = 0; i < def->decls.size(); ++i) {
        if (i < args.size()) {
            s->fields[i] = args[i];
        } else if (def->decls[i].second) {
            // The default is evaluated in the scope stack that is current when the struct is
            // built.
            s->fields[i] = ScriptRuntime::EvalDefault(program, def->decls[i].second.get());
        }
    }
    for (const auto& [k, v] : keys) {
        int i = FieldIndex(k);
        if (i < 0) ThrowRuntimeError(at, L"Unknown property: \"" + k->text + L"\" in " + def->text);
        s->fields[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

std::wstring StructValue::ToString() const {
    std::wstring s = L"(" + def->def->text + L" ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) s += L", ";
        s += def->def->decls[i].first->text + L":";
        // Fields may refer back to the struct; show only their kind.
        s += fields[i] ? fields[i]->TypeName() : L"undefined";
    }
    return s + L")";
}

Value* StructValue::GetProp(Name* prop, SourcePos at) {
    int i = def->FieldIndex(prop);
    // A field wins over a member function of the same name.
    if (i >= 0) return fields[static_cast<std::size_t>(i)];
    if (const Node* fn = def->MemberFn(prop))
        return NewValue<ScriptFunction>(def->program, fn, this);
    return Value::GetProp(prop, at);
}

void StructValue::SetProp(Name* prop, Value* v, SourcePos at) {
    int i = def->FieldIndex(prop);
    if (i < 0) Value::SetProp(prop, v, at);
    // A known field is replaced in place.
    fields[static_cast<std::size_t>(i)] = v;
}
