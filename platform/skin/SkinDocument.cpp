/*
 * Loads a skin file, an SVG document that may be gzipped, into a SkinDocument of named forms.
 * fromData parses the tree and runs a Loader over it: findForms finds each element with skin:form,
 * and loadForm reads its bounds, its face drawing and then, through collectObjects and loadObject,
 * each skin:object inside it. Buttons get per-state looks, labels a text style and sliders their
 * parts and range. Each look is a separate SVG layer written from a subtree. Every failure throws
 * AppError, prefixed with the text naming the file, and stops the whole load.
 */
#include "platform/skin/SkinDocument.h"

#include "platform/core/AppError.h"
#include "platform/skin/Gunzip.h"
#include "platform/skin/SvgTree.h"

#include <QFile>
#include <QFileInfo>

namespace varnelo {

namespace {

// Collects what the loader reads from one skin file, with its name for messages.
class Loader {
public:
    // `checkEachLook`: each look's document is read once to refuse one that
    // cannot be; otherwise they are read only when drawn.
    Loader(const SvgNode& root, const QString& what, bool checkEachLook)
        : root_(root), what_(what), checkEachLook_(checkEachLook) {}

    // The noreturn mark lets callers such as loadObject leave a variable unset on the failing
    // branch.
    [[noreturn]] void fail(const QString& why) const {
        throw AppError(QStringLiteral("%1: %2").arg(what_, why));
    }

    // skin:bounds must hold exactly four integers separated by spaces, with a positive width and
    // height. For example, "10 20 30 5" gives QRect(10, 20, 30, 5), while "10 20 30" or "0 0 0 5"
    // fails. x and y may be negative.
    QRect rectAttr(const SvgNode& node, const QString& owner) const {
        const QStringList parts =
            node.attr(QStringLiteral("skin:bounds")).split(u' ', Qt::SkipEmptyParts);
        int v[4] = {};
        bool ok = parts.size() == 4;
        // The loop stops at the first part that is not an integer, because ok turns false.
        for (int i = 0; ok && i < 4; ++i)
            v[i] = parts[i].toInt(&ok);
        if (!ok || v[2] <= 0 || v[3] <= 0)
            fail(QStringLiteral("%1 needs skin:bounds=\"x y width height\" (positive size)")
                     .arg(owner));
        return QRect(v[0], v[1], v[2], v[3]);
    }

    // A layer of `node`'s subtree placed on `target` (form coordinates).
    std::unique_ptr<SkinLook> look(const SvgNode& node, const SkinForm& form, const QRect& target,
                                   const std::function<LayerFilter(const SvgNode&)>& filter,
                                   const QString& owner) const {
        const QByteArray svg = writeSvgLayer(root_, node, filter);
        if (checkEachLook_ && !SkinLook::readable(svg))
            fail(QStringLiteral("the drawing of %1 cannot be read").arg(owner));
        // The view box is the target moved by the form's document origin, so the look shows the
        // part of the document that lies under the target. For example, with documentRect at (100,
        // 50), the target (10, 20, 30, 5) gives the view box (110, 70, 30, 5).
        const QRectF viewBox(target.translated(form.documentRect().topLeft()));
        return std::make_unique<SkinLook>(svg, viewBox, target);
    }

    void loadForm(const SvgNode& formNode, std::vector<std::unique_ptr<SkinForm>>& forms) {
        const QString name = formNode.attr(QStringLiteral("skin:form"));
        // Form names must be non-empty and unique among the forms read so far; the check is a
        // linear scan of those forms.
        if (name.isEmpty())
            fail(QStringLiteral("a form has an empty name"));
        for (const auto& f : forms)
            if (f->name() == name)
                fail(QStringLiteral("the form \"%1\" is defined twice").arg(name));
        // docRect is where the form lies in the SVG document; form coordinates start at (0, 0), so
        // the face covers the form's whole size.
        const QRect docRect = rectAttr(formNode, QStringLiteral("the form \"%1\"").arg(name));
        auto form = std::make_unique<SkinForm>(name, docRect);

        // The face: the form's drawing without the objects' looks and parts.
        form->setFace(look(
            formNode, *form, QRect(QPoint(0, 0), docRect.size()),
            [](const SvgNode& n) {
                // Button state layers and slider parts are left out of the face, because their
                // objects draw them.
                return n.hasAttr(QStringLiteral("skin:state")) ||
                               n.hasAttr(QStringLiteral("skin:part"))
                           ? LayerFilter::Drop
                           : LayerFilter::Keep;
            },
            QStringLiteral("the form \"%1\"").arg(name)));
        collectObjects(formNode, *form);
        // The form is added only after all its objects have loaded, so the duplicate check above
        // sees only complete forms.
        forms.push_back(std::move(form));
    }

    // Searches the subtree depth first. An element marked skin:object becomes an object, and its
    // own subtree is not searched for further objects. A skin:form at any depth inside a form
    // fails the load.
    void collectObjects(const SvgNode& node, SkinForm& form) {
        for (const auto& child : node.children) {
            if (child->isText())
                continue;
            if (child->hasAttr(QStringLiteral("skin:form")))
                fail(QStringLiteral("the form \"%1\" holds another form").arg(form.name()));
            if (child->hasAttr(QStringLiteral("skin:object")))
                loadObject(*child, form);
            else
                collectObjects(*child, form);
        }
    }

    void loadObject(const SvgNode& node, SkinForm& form) {
        const QString name = node.attr(QStringLiteral("skin:object"));
        const QString owner =
            QStringLiteral("the object \"%1\" of the form \"%2\"").arg(name, form.name());
        if (name.isEmpty())
            fail(QStringLiteral("an object of the form \"%1\" has an empty name").arg(form.name()));
        // Object names must be unique within their form, not across the whole document.
        if (form.find(name))
            fail(QStringLiteral("%1 is defined twice").arg(owner));
        // skin:kind is required: a missing attribute reads as empty and fails as unknown.
        const QString kindText = node.attr(QStringLiteral("skin:kind"));
        SkinKind kind;
        if (kindText == u"button")
            kind = SkinKind::Button;
        else if (kindText == u"label")
            kind = SkinKind::Label;
        else if (kindText == u"slider")
            kind = SkinKind::Slider;
        else if (kindText == u"area")
            kind = SkinKind::Area;
        else
            fail(QStringLiteral("%1 has an unknown skin:kind \"%2\"").arg(owner, kindText));
        const QRect bounds = rectAttr(node, owner);
        auto& item = form.addItem(std::make_unique<SkinItem>(form, name, kind, bounds));
        item.setToolTip(node.attr(QStringLiteral("skin:tip")));

        // Only minimize, close and move are accepted; an empty value means no action.
        const QString action = node.attr(QStringLiteral("skin:action"));
        if (action == u"minimize")
            item.setAction(SkinAction::Minimize);
        else if (action == u"close")
            item.setAction(SkinAction::Close);
        else if (action == u"move")
            item.setAction(SkinAction::Move);
        else if (!action.isEmpty())
            fail(QStringLiteral("%1 has an unknown skin:action \"%2\"").arg(owner, action));
        // The title bar moves its window unless the skin says otherwise.
        if (action.isEmpty() && kind == SkinKind::Area && name == u"bar")
            item.setAction(SkinAction::Move);

        // Areas get no looks; they only take part through their bounds and action.
        if (kind == SkinKind::Button)
            loadStates(node, form, item, owner);
        else if (kind == SkinKind::Label)
            loadLabel(node, item, owner);
        else if (kind == SkinKind::Slider)
            loadSlider(node, form, item, owner);
    }

    // Returns the first descendant in document order whose attribute equals the value; the node
    // itself is not tested.
    static const SvgNode* findMarked(const SvgNode& node, const QString& attr,
                                     const QString& value) {
        for (const auto& child : node.children) {
            if (child->isText())
                continue;
            if (child->attr(attr) == value)
                return child.get();
            if (const SvgNode* inner = findMarked(*child, attr, value))
                return inner;
        }
        return nullptr;
    }

    void loadStates(const SvgNode& node, SkinForm& form, SkinItem& item, const QString& owner) {
        // The index s is turned into a SkinState, so the order of these names sets the state each
        // one maps to. A state with no marked layer gets no look.
        static const char* const kNames[] = {"normal", "hover", "pressed", "disabled"};
        for (int s = 0; s < 4; ++s) {
            const SvgNode* layer =
                findMarked(node, QStringLiteral("skin:state"), QString::fromLatin1(kNames[s]));
            if (layer)
                item.setLook(SkinState(s), look(*layer, form, item.bounds(), keepAll, owner));
        }
    }

    void loadLabel(const SvgNode& node, SkinItem& item, const QString& owner) {
        LabelStyle style;
        const QString family = node.attr(QStringLiteral("skin:font"));
        // skin:font is a comma-separated list of families; when it is absent, DejaVu Sans is used.
        style.font.setFamilies(family.isEmpty() ? QStringList{QStringLiteral("DejaVu Sans")}
                                                : family.split(u',', Qt::SkipEmptyParts));
        bool ok = true;
        const QString size = node.attr(QStringLiteral("skin:font-size"));
        // The size defaults to 11 pixels; text that is not a number, zero or a negative value
        // fails.
        const int pixels = size.isEmpty() ? 11 : size.toInt(&ok);
        if (!ok || pixels <= 0)
            fail(QStringLiteral("%1 has a bad skin:font-size \"%2\"").arg(owner, size));
        style.font.setPixelSize(pixels);
        const QString weight = node.attr(QStringLiteral("skin:font-weight"));
        // The weight is "bold", "normal" or a number from 1 to 1000. "normal" and an empty value
        // leave the font's default weight.
        if (weight == u"bold")
            style.font.setWeight(QFont::Bold);
        else if (!weight.isEmpty() && weight != u"normal") {
            const int w = weight.toInt(&ok);
            if (!ok || w < 1 || w > 1000)
                fail(QStringLiteral("%1 has a bad skin:font-weight \"%2\"").arg(owner, weight));
            style.font.setWeight(QFont::Weight(w));
        }
        style.font.setStyleStrategy(QFont::PreferAntialias);
        style.color = colorAttr(node, QStringLiteral("skin:color"), QColor(Qt::white), owner);
        // By default the disabled colour is the text colour at half brightness, so white becomes a
        // mid grey.
        style.disabledColor =
            colorAttr(node, QStringLiteral("skin:disabled-color"), style.color.darker(200), owner);
        const QString align = node.attr(QStringLiteral("skin:align"));
        Qt::Alignment h = Qt::AlignLeft;
        if (align == u"center")
            h = Qt::AlignHCenter;
        else if (align == u"right")
            h = Qt::AlignRight;
        else if (!align.isEmpty() && align != u"left")
            fail(QStringLiteral("%1 has a bad skin:align \"%2\"").arg(owner, align));
        // Text is always centred vertically; only the horizontal side comes from skin:align.
        style.align = h | Qt::AlignVCenter;
        const QString elide = node.attr(QStringLiteral("skin:elide"));
        // An empty value or "right" leaves LabelStyle's own elide setting unchanged.
        if (elide == u"middle")
            style.elide = Qt::ElideMiddle;
        else if (elide == u"left")
            style.elide = Qt::ElideLeft;
        else if (!elide.isEmpty() && elide != u"right")
            fail(QStringLiteral("%1 has a bad skin:elide \"%2\"").arg(owner, elide));
        item.setLabelStyle(style);
        item.setInitialText(node.attr(QStringLiteral("skin:text")));
    }

    QColor colorAttr(const SvgNode& node, const QString& attr, QColor fallback,
                     const QString& owner) const {
        const QString text = node.attr(attr);
        if (text.isEmpty())
            return fallback;
        // QColor::fromString accepts colour names and # hex forms; anything it cannot read fails,
        // and only an absent attribute gives the fallback.
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            fail(QStringLiteral("%1 has a bad %2 \"%3\"").arg(owner, attr, text));
        return c;
    }

    void loadSlider(const SvgNode& node, SkinForm& form, SkinItem& item, const QString& owner) {
        // A part without its own skin:bounds is drawn over the whole slider's bounds.
        auto part = [&](const char* name, bool required) -> std::unique_ptr<SkinLook> {
            const SvgNode* p =
                findMarked(node, QStringLiteral("skin:part"), QString::fromLatin1(name));
            if (!p) {
                if (required)
                    fail(QStringLiteral("%1 has no skin:part=\"%2\"").arg(owner, name));
                return nullptr;
            }
            const QRect target = p->hasAttr(QStringLiteral("skin:bounds"))
                                     ? rectAttr(*p, QStringLiteral("the %1 of %2").arg(name, owner))
                                     : item.bounds();
            return look(*p, form, target, keepAll, owner);
        };
        auto track = part("track", false);
        auto fill = part("fill", false);
        // The thumb is required, so when this returns, thumb is non-null and can be used for the
        // travel below.
        auto thumb = part("thumb", true);
        auto thumbHover = part("thumb-hover", false);

        bool ok1 = true, ok2 = true;
        const QString minText = node.attr(QStringLiteral("skin:min"));
        const QString maxText = node.attr(QStringLiteral("skin:max"));
        // The range defaults to 0 to 100; the maximum must be strictly above the minimum.
        const int minimum = minText.isEmpty() ? 0 : minText.toInt(&ok1);
        const int maximum = maxText.isEmpty() ? 100 : maxText.toInt(&ok2);
        if (!ok1 || !ok2 || maximum <= minimum)
            fail(QStringLiteral("%1 has a bad skin:min/skin:max range").arg(owner));

        // The thumb centre's travel, form x coordinates; by default the
        // thumb stays inside the object's bounds.
        const qreal half = thumb->target().width() / 2.0;
        // The default travel keeps the thumb inside the bounds. For example, with bounds at x 10
        // and width 100 and a thumb 12 wide, half is 6, so from is 16 and to is 104.
        qreal from = item.bounds().left() + half;
        qreal to = item.bounds().left() + item.bounds().width() - half;
        const QString travel = node.attr(QStringLiteral("skin:travel"));
        // skin:travel gives two numbers, "from to", in form x coordinates, and to must be greater
        // than from.
        if (!travel.isEmpty()) {
            const QStringList t = travel.split(u' ', Qt::SkipEmptyParts);
            bool a = t.size() == 2, b = a;
            if (a) {
                from = t[0].toDouble(&a);
                to = t[1].toDouble(&b);
            }
            if (!a || !b || to <= from)
                fail(QStringLiteral("%1 has a bad skin:travel \"%2\"").arg(owner, travel));
        }
        // The parts are moved in only after the thumb's width has been read.
        item.setSliderParts(std::move(track), std::move(fill), std::move(thumb),
                            std::move(thumbHover));
        item.setSliderRange(minimum, maximum, from, to);
    }

    static LayerFilter keepAll(const SvgNode&) { return LayerFilter::Keep; }

    // Forms may sit at any depth, but once a form is found, its subtree is left to loadForm.
    void findForms(const SvgNode& node, std::vector<std::unique_ptr<SkinForm>>& forms) {
        for (const auto& child : node.children) {
            if (child->isText())
                continue;
            if (child->hasAttr(QStringLiteral("skin:form")))
                loadForm(*child, forms);
            else
                findForms(*child, forms);
        }
    }

private:
    // This is a reference to the parsed tree, so a Loader must not outlive the root it was given.
    const SvgNode& root_;
    QString what_;
    bool checkEachLook_;
};

} // namespace

std::unique_ptr<SkinDocument> SkinDocument::load(const QString& path) {
    const QString what = QStringLiteral("Cannot load the skin file %1").arg(path);
    QFile file(path);
    // A path that is missing or is not a regular file gets its own message before any open is
    // tried.
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("%1: no such file").arg(what));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("%1: %2").arg(what, file.errorString()));
    return fromData(file.readAll(), what);
}

std::unique_ptr<SkinDocument> SkinDocument::fromData(const QByteArray& raw, const QString& what) {
    // Gzip is detected by its magic bytes, not by the file name, and is inflated under gunzip's
    // default size limit.
    const QByteArray data = isGzip(raw) ? gunzip(raw, what) : raw;
    const std::unique_ptr<SvgNode> root = parseSvgTree(data, what);
    if (root->localName() != u"svg")
        throw AppError(QStringLiteral("%1: not a skin file (no SVG document)").arg(what));
    std::unique_ptr<SkinDocument> doc(new SkinDocument);
    // Each look's document holds a part of this one (its elements nested as
    // here), written anew: when QSvgRenderer reads the whole, it reads every
    // part, in one pass instead of 86. Only a document it cannot read has
    // each look read, to name the first that fails as before.
    Loader loader(*root, what, !SkinLook::readable(data));
    loader.findForms(*root, doc->forms_);
    if (doc->forms_.empty())
        throw AppError(QStringLiteral("%1: not a skin file (it defines no skin form)").arg(what));
    return doc;
}

SkinDocument::~SkinDocument() = default;

// A linear search by name returns nullptr when no form has that name; loadForm keeps the names
// unique.
SkinForm* SkinDocument::form(const QString& name) const {
    for (const auto& f : forms_)
        if (f->name() == name)
            return f.get();
    return nullptr;
}

} // namespace varnelo
