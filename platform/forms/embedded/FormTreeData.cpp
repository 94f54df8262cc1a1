// The tree of a description built at start from the constant data of its generated source.
#include "platform/forms/embedded/FormTreeData.h"

#include "platform/forms/Exception.h"

#include <cstddef>
#include <string>

namespace {

class TTreeBuilder {
public:
    explicit TTreeBuilder(const TFormData& data) : data_(data) {}

    TFormObject Object() {
        const TFormDataObject& o = Next(data_.Objects, objects_);
        TFormObject object{std::string(o.Name), std::string(o.ClassName), o.Line, {}, {}};
        object.Properties.reserve(o.PropertyCount);
        for (int i = 0; i < o.PropertyCount; ++i) {
            const TFormDataProperty& p = Next(data_.Properties, properties_);
            object.Properties.push_back({std::string(p.Name), Value(), p.Line});
        }
        object.Children.reserve(o.ChildCount);
        for (int i = 0; i < o.ChildCount; ++i)
            object.Children.push_back(Object());
        return object;
    }

    // Whether the walk read every entry: data that does not fit its counts is no tree.
    bool ReadAll() const {
        return objects_ == data_.Objects.size() && properties_ == data_.Properties.size() &&
               values_ == data_.Values.size() && items_ == data_.Items.size();
    }

private:
    template <typename T>
    static const T& Next(std::span<const T> entries, std::size_t& read) {
        if (read >= entries.size())
            throw Exception("a built-in form description ends early");
        return entries[read++];
    }

    TPropertyValue Value() {
        const TFormDataValue& v = Next(data_.Values, values_);
        TPropertyValue value;
        value.Kind = v.Kind;
        value.Integer = v.Integer;
        value.Float = v.Float;
        value.Text = std::string(v.Text);
        if (v.Kind == TPropertyValue::TKind::Set)
            for (int i = 0; i < v.Count; ++i)
                value.Items.emplace_back(Next(data_.Items, items_));
        if (v.Kind == TPropertyValue::TKind::List)
            for (int i = 0; i < v.Count; ++i)
                value.List.push_back(Value());
        return value;
    }

    const TFormData& data_;
    std::size_t objects_ = 0;
    std::size_t properties_ = 0;
    std::size_t values_ = 0;
    std::size_t items_ = 0;
};

} // namespace

TFormObject BuildFormTree(const TFormData& data) {
    TTreeBuilder builder(data);
    TFormObject root = builder.Object();
    if (!builder.ReadAll())
        throw Exception("a built-in form description has more than its tree");
    return root;
}
