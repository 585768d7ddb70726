-- Builds the manual's index. A term is marked where the text explains it:
--   [dialout group]{.idx}                    indexed as it reads
--   [the group]{.idx term="dialout group"}   indexed under another term
--   [ ]{.idx term="Summary tab!comment"}     "!" makes a sub-entry
-- Each mark becomes an anchor; the index at the end of the book lists every
-- term with links to its anchors, and the print style sheet turns each link
-- into the page number it points to (target-counter). A term is listed once
-- per chapter, so one page does not stand twice beside it.

local marks = {}      -- term -> list of anchor ids
local count = 0

-- Sort key: case and German umlauts folded, so "Ä" sorts with "A".
local folds = { ["ä"] = "a", ["ö"] = "o", ["ü"] = "u", ["Ä"] = "a", ["Ö"] = "o", ["Ü"] = "u", ["ß"] = "ss" }
local function sort_key(term)
  local key = term:gsub("[\195][\132\150\156\164\182\188\159]", function(c) return folds[c] or c end)
  key = key:lower():gsub("^[^%w]+", "")
  return key
end

local function escape(text)
  return (text:gsub("&", "&amp;"):gsub("<", "&lt;"):gsub(">", "&gt;"))
end

function Pandoc(doc)
  local chapter = 0
  local seen = {}
  local function mark(span)
    if not span.classes:includes("idx") then return nil end
    local term = span.attributes.term or pandoc.utils.stringify(span)
    term = term:gsub("^%s+", ""):gsub("%s+$", "")
    if term == "" then return nil end
    local once = term .. "\0" .. chapter
    if seen[once] then return nil end
    seen[once] = true
    count = count + 1
    span.identifier = "idx-" .. count
    marks[term] = marks[term] or {}
    table.insert(marks[term], span.identifier)
    return span
  end
  for i, block in ipairs(doc.blocks) do
    if block.t == "Header" and block.level == 1 then chapter = chapter + 1 end
    doc.blocks[i] = pandoc.walk_block(block, { Span = mark })
  end
  if count == 0 then return doc end

  -- Terms with a "!" are sub-entries under the part before it.
  local mains = {}
  local function entry(name)
    if not mains[name] then mains[name] = { name = name, ids = {}, subs = {} } end
    return mains[name]
  end
  for term, ids in pairs(marks) do
    local main, sub = term:match("^(.-)!(.+)$")
    if main then
      table.insert(entry(main).subs, { name = sub, ids = ids })
    else
      entry(term).ids = ids
    end
  end
  local list = {}
  for _, e in pairs(mains) do table.insert(list, e) end
  local function by_key(a, b) return sort_key(a.name) < sort_key(b.name) end
  table.sort(list, by_key)

  local function pages(ids)
    local links = {}
    for _, id in ipairs(ids) do
      table.insert(links, '<a class="index-page" href="#' .. id .. '"></a>')
    end
    return table.concat(links, ", ")
  end
  local html = { '<div class="index">' }
  local letter = nil
  for _, e in ipairs(list) do
    local first = sort_key(e.name):sub(1, 1):upper()
    if first ~= letter then
      letter = first
      table.insert(html, '<div class="index-letter">' .. escape(letter) .. '</div>')
    end
    table.insert(html, '<p class="index-entry">' .. escape(e.name) ..
      (#e.ids > 0 and (' ' .. pages(e.ids)) or '') .. '</p>')
    table.sort(e.subs, by_key)
    for _, s in ipairs(e.subs) do
      table.insert(html, '<p class="index-entry index-sub">' .. escape(s.name) .. ' ' .. pages(s.ids) .. '</p>')
    end
  end
  table.insert(html, '</div>')

  local title = pandoc.utils.stringify(doc.meta["index-title"] or "Index")
  table.insert(doc.blocks, pandoc.Header(1, title, pandoc.Attr("index", { "unnumbered" })))
  table.insert(doc.blocks, pandoc.RawBlock("html", table.concat(html, "\n")))
  return doc
end
