-- Neovim (0.7, vim.lsp.start_client) as the language server's client, headless: the broken
-- file's diagnostic at its line and column, hover on a function, go to definition. Writes
-- what it saw, one line each, to the file $TRANSCRIPT, and ends with status 0 only when
-- every answer came.
local vorn, file, transcript = os.getenv('VORN'), os.getenv('PROGRAM'), os.getenv('TRANSCRIPT')
local lines = {}
local function say(text) table.insert(lines, text) end
local function fail(why)
  say('failed: ' .. why)
  vim.fn.writefile(lines, transcript)
  vim.cmd('cquit 1')
end

local id = vim.lsp.start_client({ name = 'vorn', cmd = { vorn, 'lsp' }, root_dir = vim.fn.fnamemodify(file, ':h') })
if not id then fail('vorn lsp did not start') end
vim.cmd('edit ' .. file)
local buf = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(buf, id)

if not vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20) then fail('no diagnostics') end
local d = vim.diagnostic.get(buf)[1]
say(string.format('diagnostic: line %d, column %d: %s', d.lnum + 1, d.col + 1, d.message))

-- Line 5 is "  print(square(3), "\n")": the cursor on square.
vim.api.nvim_win_set_cursor(0, { 5, 9 })
local params = vim.lsp.util.make_position_params()
local answers = vim.lsp.buf_request_sync(buf, 'textDocument/hover', params, 5000)
local hover = answers and answers[id] and answers[id].result
if not hover then fail('no hover') end
-- The markdown's code fences taken off, its lines joined.
local shown = hover.contents.value:gsub('```[%w-]*\n', '')
say('hover: ' .. (shown:gsub('\n', ' | ')))

answers = vim.lsp.buf_request_sync(buf, 'textDocument/definition', params, 5000)
local there = answers and answers[id] and answers[id].result
if not there then fail('no definition') end
vim.lsp.util.jump_to_location(there, 'utf-16')
local cursor = vim.api.nvim_win_get_cursor(0)
say(string.format('definition: line %d, column %d: %s', cursor[1], cursor[2] + 1, vim.api.nvim_get_current_line()))

vim.lsp.stop_client(id)
vim.wait(2000, function() return vim.lsp.client_is_stopped(id) end, 20)
vim.fn.writefile(lines, transcript)
vim.cmd('qall!')
