"""Executes the example notebook's code cells in order and stores their outputs (printed text and the value of
a cell's last expression) in the notebook, as a notebook front end would; needs no Jupyter.

Run from the source root: PYTHONPATH=build/python /usr/bin/python3 python/examples/run_notebook.py
"""

import ast
import contextlib
import io
import json
import os
import pathlib
import sys

NOTEBOOK = pathlib.Path(__file__).with_name("oreval_example.ipynb")


def run_cell(source, scope):
    tree = ast.parse(source)
    last = tree.body.pop() if tree.body and isinstance(tree.body[-1], ast.Expr) else None
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(tree, "<cell>", "exec"), scope)
        value = eval(compile(ast.Expression(last.value), "<cell>", "eval"), scope) if last else None
    outputs = []
    if out.getvalue():
        outputs.append({"name": "stdout", "output_type": "stream", "text": out.getvalue().splitlines(True)})
    return outputs, value


def main():
    os.chdir(pathlib.Path(__file__).resolve().parents[2])  # the paths in the cells are from the source root
    book = json.loads(NOTEBOOK.read_text())
    scope = {"__name__": "__main__"}
    count = 0
    for cell in book["cells"]:
        if cell["cell_type"] != "code":
            continue
        count += 1
        outputs, value = run_cell("".join(cell["source"]), scope)
        if value is not None:
            outputs.append({"data": {"text/plain": repr(value).splitlines(True)}, "execution_count": count,
                            "metadata": {}, "output_type": "execute_result"})
        cell["execution_count"] = count
        cell["outputs"] = outputs
    NOTEBOOK.write_text(json.dumps(book, indent=1, ensure_ascii=False) + "\n")
    print(f"{NOTEBOOK}: {count} cells run")


if __name__ == "__main__":
    sys.exit(main())
