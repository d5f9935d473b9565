#include "platform/skin/SvgTree.h"

#include "platform/core/AppError.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace varnelo {

std::unique_ptr<SvgNode> parseSvgTree(const QByteArray& xml, const QString& what) {
    QXmlStreamReader reader(xml);
    // Qualified names are kept as written; the skin attributes are recognised
    // by their prefix, and the layers are written back byte for byte.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<SvgNode> root;
    SvgNode* current = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<SvgNode>();
            node->name = reader.qualifiedName().toString();
            node->attributes = reader.attributes();
            if (!current) {
                root = std::move(node);
                current = root.get();
            } else {
                node->parent = current;
                current->children.push_back(std::move(node));
                current = current->children.back().get();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (current)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            if (current && !reader.isWhitespace()) {
                auto node = std::make_unique<SvgNode>();
                node->text = reader.text().toString();
                node->cdata = reader.isCDATA();
                node->parent = current;
                current->children.push_back(std::move(node));
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw AppError(QStringLiteral("%1: not a skin file (XML error at line %2: %3)")
                           .arg(what)
                           .arg(reader.lineNumber())
                           .arg(reader.errorString()));
    if (!root)
        throw AppError(QStringLiteral("%1: not a skin file (empty document)").arg(what));
    return root;
}

namespace {

bool isAncestorOf(const SvgNode& node, const SvgNode& target) {
    for (const SvgNode* p = target.parent; p; p = p->parent)
        if (p == &node)
            return true;
    return false;
}

bool isStyle(const SvgNode& node) {
    return node.localName() == u"style";
}

bool isDefs(const SvgNode& node) {
    return !node.isText() && node.localName() == u"defs";
}

// The ids a text refers to: url(#id) (fill, stroke, filter, clip-path, mask,
// a style attribute or a style sheet).
void collectUrlReferences(QStringView text, QSet<QString>& ids) {
    for (qsizetype at = text.indexOf(u"url("); at >= 0; at = text.indexOf(u"url(", at)) {
        at += 4;
        while (at < text.size() && (text[at].isSpace() || text[at] == u'\'' || text[at] == u'"'))
            ++at;
        if (at >= text.size() || text[at] != u'#')
            continue;
        const qsizetype from = ++at;
        while (at < text.size() && text[at] != u')' && text[at] != u'\'' && text[at] != u'"' &&
               !text[at].isSpace())
            ++at;
        ids.insert(text.mid(from, at - from).toString());
    }
}

// The ids `node` itself refers to: url(#id) in any attribute, "#id" in an href.
void collectReferences(const SvgNode& node, QSet<QString>& ids) {
    if (node.isText()) {
        if (node.parent && node.parent->localName() == u"style")
            collectUrlReferences(node.text, ids);
        return;
    }
    for (const QXmlStreamAttribute& a : node.attributes) {
        const QStringView value = a.value();
        if (a.name() == u"href" || a.qualifiedName().endsWith(u":href")) {
            if (value.startsWith(u'#'))
                ids.insert(value.mid(1).toString());
        } else {
            collectUrlReferences(value, ids);
        }
    }
}

void collectSubtreeReferences(const SvgNode& node,
                              const std::function<LayerFilter(const SvgNode&)>* filter,
                              QSet<QString>& ids) {
    if (!node.isText() && filter && (*filter)(node) == LayerFilter::Drop)
        return;
    collectReferences(node, ids);
    for (const auto& child : node.children)
        collectSubtreeReferences(*child, filter, ids);
}

// The entries of the <defs> that a layer of `target` needs: those its
// ancestors, its own subtree, the style sheets and, in turn, the needed
// entries themselves refer to. Every other gradient or shape of the document
// would only lengthen each look's document (and QSvgRenderer's parse of it).
QSet<QString> neededDefinitions(const SvgNode& target,
                                const std::function<LayerFilter(const SvgNode&)>& filter) {
    QSet<QString> referred;
    QHash<QString, const SvgNode*> definitions;
    std::vector<const SvgNode*> path;
    for (const SvgNode* p = target.parent; p; p = p->parent)
        path.push_back(p);
    for (const SvgNode* ancestor : path) {
        collectReferences(*ancestor, referred);
        for (const auto& child : ancestor->children) {
            if (isDefs(*child)) {
                for (const auto& entry : child->children)
                    if (!entry->isText() && entry->hasAttr(QStringLiteral("id")))
                        definitions.insert(entry->attr(QStringLiteral("id")), entry.get());
            } else if (!child->isText() && child->localName() == u"style") {
                collectSubtreeReferences(*child, nullptr, referred);
            }
        }
    }
    collectSubtreeReferences(target, &filter, referred);
    QSet<QString> needed;
    QList<QString> pending(referred.begin(), referred.end());
    while (!pending.isEmpty()) {
        const QString id = pending.takeLast();
        const auto found = definitions.constFind(id);
        if (found == definitions.constEnd() || needed.contains(id))
            continue;
        needed.insert(id);
        QSet<QString> more;
        collectSubtreeReferences(**found, nullptr, more);
        pending.append(QList<QString>(more.begin(), more.end()));
    }
    return needed;
}

// Writes the layers' documents. Written by hand rather than with
// QXmlStreamWriter, which spent 2,600 instructions on each attribute: the
// skin's 86 layers took 14 M instructions at every start. The same text as
// QXmlStreamWriter without auto-formatting writes.
class LayerWriter {
public:
    LayerWriter() {
        out_.reserve(8192);
        out_ += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    }

    void startElement(const SvgNode& node) {
        closeStartTag();
        out_ += u'<';
        out_ += node.name;
        for (const QXmlStreamAttribute& a : node.attributes) {
            const QStringView name = a.qualifiedName();
            if (name.startsWith(u"skin:") || name == u"xmlns:skin")
                continue;
            out_ += u' ';
            out_ += name;
            out_ += u"=\"";
            appendEscaped(a.value(), true);
            out_ += u'"';
        }
        open_.push_back(&node);
        startTagOpen_ = true;
    }
    void endElement() {
        if (startTagOpen_) {
            out_ += u"/>";
            startTagOpen_ = false;
        } else {
            out_ += u"</";
            out_ += open_.back()->name;
            out_ += u'>';
        }
        open_.pop_back();
    }
    void text(const SvgNode& node) {
        closeStartTag();
        if (!node.cdata) {
            appendEscaped(node.text, false);
            return;
        }
        // "]]>" cannot stand inside a CDATA section: it ends one and starts the next.
        out_ += u"<![CDATA[";
        QString text = node.text;
        text.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        out_ += text;
        out_ += u"]]>";
    }
    QByteArray finish() {
        out_ += u'\n';
        return out_.toUtf8();
    }

private:
    void closeStartTag() {
        if (startTagOpen_) {
            out_ += u'>';
            startTagOpen_ = false;
        }
    }
    // In attribute values white space is written as character references,
    // so that a reader does not fold it into spaces.
    void appendEscaped(QStringView text, bool attribute) {
        for (const QChar c : text) {
            switch (c.unicode()) {
            case u'<':
                out_ += u"&lt;";
                break;
            case u'>':
                out_ += u"&gt;";
                break;
            case u'&':
                out_ += u"&amp;";
                break;
            case u'"':
                out_ += u"&quot;";
                break;
            case u'\n':
                out_ += attribute ? QStringView(u"&#10;") : QStringView(u"\n");
                break;
            case u'\r':
                out_ += u"&#13;";
                break;
            case u'\t':
                out_ += attribute ? QStringView(u"&#9;") : QStringView(u"\t");
                break;
            default:
                out_ += c;
            }
        }
    }

    QString out_;
    std::vector<const SvgNode*> open_;
    bool startTagOpen_ = false;
};

void writeNode(LayerWriter& w, const SvgNode& node,
               const std::function<LayerFilter(const SvgNode&)>* filter) {
    if (node.isText()) {
        w.text(node);
        return;
    }
    if (filter && (*filter)(node) == LayerFilter::Drop)
        return;
    w.startElement(node);
    for (const auto& child : node.children)
        writeNode(w, *child, filter);
    w.endElement();
}

// A <defs> with the entries in `needed` and those no one can refer to (no id).
void writeDefinitions(LayerWriter& w, const SvgNode& defs, const QSet<QString>& needed) {
    w.startElement(defs);
    for (const auto& entry : defs.children)
        if (entry->isText() || !entry->hasAttr(QStringLiteral("id")) ||
            needed.contains(entry->attr(QStringLiteral("id"))))
            writeNode(w, *entry, nullptr);
    w.endElement();
}

// Walks from the root towards the target, keeping the shared definitions it needs.
void writePath(LayerWriter& w, const SvgNode& node, const SvgNode& target,
               const std::function<LayerFilter(const SvgNode&)>& filter,
               const QSet<QString>& needed) {
    if (&node == &target) {
        writeNode(w, node, &filter);
        return;
    }
    if (isDefs(node)) {
        writeDefinitions(w, node, needed);
        return;
    }
    if (isStyle(node)) {
        writeNode(w, node, nullptr);
        return;
    }
    if (node.isText() || !isAncestorOf(node, target))
        return;
    w.startElement(node);
    for (const auto& child : node.children)
        writePath(w, *child, target, filter, needed);
    w.endElement();
}

} // namespace

QByteArray writeSvgLayer(const SvgNode& root, const SvgNode& target,
                         const std::function<LayerFilter(const SvgNode&)>& filter) {
    LayerWriter w;
    writePath(w, root, target, filter, neededDefinitions(target, filter));
    return w.finish();
}

} // namespace varnelo
